// What a form does alike on every backend: reading its description, its
// stored properties, closing, and the application it asks.
#include "platform/Forms.h"

namespace {

// Not owned here, and null until SetFormHost is called, so the destructor and Close test it before
// use.
FormHost* g_host = nullptr;

} // namespace

void SetFormHost(FormHost* host)
{
    g_host = host;
}

FormHost* TheFormHost()
{
    return g_host;
}

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner)
{
    // Set straight in the fields, because form_ is still null here and NativeFormPart() would
    // dereference it. MakeNativeForm then gets a form that already has its starting values.
    visible_ = false;
    color_ = clBtnFace;
    left_ = 0; top_ = 0; width_ = 320; height_ = 240;
    form_.reset(MakeNativeForm(*this));
}

TForm::~TForm()
{
    // Closing the window activates another; whatever looks for this form
    // from there must not find it.
    LeaveOwner();
    // By now the destructors of derived classes have run, so the host may use the pointer only as
    // a TForm or to compare it.
    if (g_host)
        g_host->FormDestroyed(this);
    // The controls go first, while the window they live in still exists.
    DestroyComponents();
}

void TForm::ReadForm(const String& resourceName, const FormBindings& bindings)
{
    ReadFormResource(this, resourceName, bindings);
}

void TForm::AfterConstruction()
{
    // An OnCreate named in the description is bound only while ReadForm runs, so calling this
    // earlier would miss it.
    DoNotify(OnCreate, this);
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    // Stored first: ShowBorderStyle takes no argument, and IsSurround() reads this field together
    // with windowState_.
    borderStyle_ = style;
    ShowBorderStyle();
}

void TForm::SetWindowState(TWindowState state)
{
    windowState_ = state;
    ShowWindowState();
}

void TForm::Close()
{
    // Settled before OnClose runs, so the default action and the caFree case below agree on it.
    // Without a host no form counts as the main one, and Close merely hides it.
    const bool mainForm = g_host && g_host->MainForm() == this;
    // The handler gets this by reference and may replace it. A main form whose handler sets caHide
    // is hidden and the application keeps running; with caNone nothing happens.
    TCloseAction action = mainForm ? caFree : caHide;
    if (OnClose)
        InvokeHandler([&] { OnClose(this, action); });
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: Minimize(); break;
    case caFree:
        if (mainForm)
            g_host->Terminate();
        else
            Hide();
        // caFree never deletes the form here: one that is not the main form is only hidden and can
        // be shown again.
        break;
    case caNone: break;
    }
}

// Takes the properties a form treats specially and passes other names to TWinControl. Values that
// cannot be honoured are reported through ctx.Fail with their line, not ignored.
void TForm::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    using namespace platform;
    const String& n = p.name;
    if (n == "BorderStyle") {
        const String v = IdentValue(p, ctx);
        if (v == "bsNone") SetBorderStyle(bsNone);
        else if (v == "bsSingle") SetBorderStyle(bsSingle);
        else if (v == "bsSizeable") SetBorderStyle(bsSizeable);
        else if (v == "bsDialog") SetBorderStyle(bsDialog);
        else ctx.Fail(p.line, "unknown border style '" + v + "'");
    } else if (n == "ClientWidth") SetClientWidth(IntValue(p, ctx));
    else if (n == "ClientHeight") SetClientHeight(IntValue(p, ctx));
    else if (n == "WindowState") {
        const String v = IdentValue(p, ctx);
        // wsMinimized exists in the enum but is refused in a description.
        if (v == "wsMaximized") SetWindowState(wsMaximized);
        else if (v == "wsNormal") SetWindowState(wsNormal);
        else ctx.Fail(p.line, "unsupported window state '" + v + "'");
    } else if (n == "Position") {
        const String v = IdentValue(p, ctx);
        if (v == "poScreenCenter") Position = poScreenCenter;
        else if (v == "poDesigned") Position = poDesigned;
        else ctx.Fail(p.line, "unsupported position '" + v + "'");
    } else if (n == "OldCreateOrder") {
        if (BoolValue(p, ctx)) ctx.Fail(p.line, "the old creation order is not supported");
    } else if (n == "Scaled") {
        if (BoolValue(p, ctx)) ctx.Fail(p.line, "scaled forms are not supported");
    } else if (n == "PrintScale") {
        IdentValue(p, ctx);
    } else if (n == "PixelsPerInch" || n == "TextHeight") {
        IntValue(p, ctx); // design-time figures; the layout is used as stored
    } else if (n == "DoubleBuffered") DoubleBuffered = BoolValue(p, ctx);
    else if (n == "OnCreate") OnCreate = ctx.NotifyHandler(p);
    else if (n == "OnActivate") OnActivate = ctx.NotifyHandler(p);
    else if (n == "OnClose") OnClose = ctx.CloseHandler(p);
    else if (n == "Visible") {
        // False is accepted and needs no action, since the constructor already leaves the form
        // hidden.
        if (BoolValue(p, ctx)) ctx.Fail(p.line, "forms are shown by the program, not by their description");
    } else TWinControl::SetProperty(p, ctx);
}
