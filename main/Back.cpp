#include "Back.h"


std::int32_t appClosing = 0;
TfrmBack* frmBack = nullptr;

TfrmBack::TfrmBack(TComponent* Owner) : TForm(Owner)
{
    ReadForm("TFRMBACK", FormBindings("TfrmBack").Handler("FormActivate", this, &TfrmBack::FormActivate));
}

// Whenever the backdrop becomes active it hands the activation on, so the
// main window always stands in front with the focus.
void TfrmBack::FormActivate(TObject* /*Sender*/)
{
    if (appClosing)
        return;
    // Found through the application, which owns it; none once it is being
    // destroyed (the program can also end by routes that do not set the
    // flag, such as closing the backdrop).
    auto* main = dynamic_cast<TForm*>(Application->FindComponent("frmMain"));
    if (!main)
        return;
    main->Show();
    main->BringToFront();
    main->SetFocus();
}
