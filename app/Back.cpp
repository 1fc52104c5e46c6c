#include "Back.h"

#include "main/Main.h"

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
    // Closing, or the main window already gone (the program can also end
    // by routes that do not set the flag, such as closing the backdrop).
    if (appClosing || !frmMain)
        return;
    frmMain->Show();
    frmMain->BringToFront();
    frmMain->SetFocus();
}
