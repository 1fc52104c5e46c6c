#include "platform/Forms.h"

#include <algorithm>

namespace {
FormHost* g_host = nullptr;
} // namespace

void SetFormHost(FormHost* host) { g_host = host; }

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner)
{
    // Every form is a box in the page, shown once placed.
    native_->element = web::Create(web::Kind::Box, 0);
    visible_ = false;
    web::SetVisible(native_->element, false);
}

TForm::~TForm()
{
    if (g_host)
        g_host->FormDestroyed(this);
    DestroyComponents();
}

void TForm::ReadForm(const String& resourceName, const FormBindings& bindings)
{
    ReadFormResource(this, resourceName, bindings);
}

void TForm::AfterConstruction() { DoNotify(OnCreate, this); }

void TForm::BoundsChanged(const TRect&)
{
    // The page places a form; its own Left and Top are the desktop's.
    if (IsSurround())
        web::PlaceInPage(native_->element, 0, 0);
    else
        web::PlaceInPage(native_->element, width_, height_);
}

void TForm::ColorChanged() { web::SetBackground(native_->element, ToCss(color_)); }

void TForm::VisibleChanged()
{
    TWinControl::VisibleChanged();
    BoundsChanged(BoundsRect());
    if (visible_)
        BringToFront();
}

void TForm::Show()
{
    SetVisible(true);
    BringToFront();
    // The page has one active form: the one shown last. Activation runs
    // once at a time; a handler that shows another form hands it on.
    if (activating_)
        return;
    activating_ = true;
    DoNotify(OnActivate, this);
    activating_ = false;
    if (Active())
        FocusFirstControl();
}

void TForm::Hide() { SetVisible(false); }

void TForm::BringToFront()
{
    // Forms stack in the order they came to the front; the surround stays below.
    static int front = 1;
    web::SetLayer(native_->element, IsSurround() ? 0 : ++front);
    web::AppendAgain(native_->element);
}

bool TForm::Active() const
{
    if (!visible_)
        return false;
    // A surround hands the activity on to any visible form in front of it.
    if (IsSurround()) {
        if (const TComponent* owner = Owner())
            for (int i = 0; i < owner->ComponentCount(); ++i)
                if (auto* f = dynamic_cast<TForm*>(owner->Components(i)); f && f != this && f->visible_)
                    return false;
    }
    return true;
}

void TForm::SetFocus()
{
    if (!visible_ || !enabled_)
        return;
    if (!Focused())
        FocusFirstControl();
}

void TForm::FocusFirstControl()
{
    for (TWinControl* w : TabList())
        if (w->Visible() && w->Enabled()) {
            w->SetFocus();
            return;
        }
}

void TForm::Close()
{
    const bool mainForm = g_host && g_host->MainForm() == this;
    TCloseAction action = mainForm ? caFree : caHide;
    if (OnClose)
        InvokeHandler([&] { OnClose(this, action); });
    switch (action) {
    case caHide:
    case caMinimize: Hide(); break;
    case caFree:
        if (mainForm)
            g_host->Terminate();
        else
            Hide();
        break;
    case caNone: break;
    }
}

void TForm::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    using namespace platform;
    const String& n = p.name;
    if (n == "ClientWidth") SetClientWidth(IntValue(p, ctx));
    else if (n == "ClientHeight") SetClientHeight(IntValue(p, ctx));
    else if (n == "BorderStyle") {
        const String s = IdentValue(p, ctx);
        if (s == "bsNone") SetBorderStyle(bsNone);
        else if (s == "bsSingle") SetBorderStyle(bsSingle);
        else if (s == "bsSizeable") SetBorderStyle(bsSizeable);
        else if (s == "bsDialog") SetBorderStyle(bsDialog);
        else ctx.Fail(p.line, "unknown border style '" + s + "'");
    } else if (n == "WindowState") {
        const String s = IdentValue(p, ctx);
        if (s == "wsNormal") SetWindowState(wsNormal);
        else if (s == "wsMaximized") SetWindowState(wsMaximized);
        else if (s == "wsMinimized") SetWindowState(wsMinimized);
        else ctx.Fail(p.line, "unknown window state '" + s + "'");
    } else if (n == "Position") {
        const String s = IdentValue(p, ctx);
        if (s == "poScreenCenter" || s == "poDesktopCenter" || s == "poMainFormCenter") Position = poScreenCenter;
        else Position = poDesigned;
    } else if (n == "OnCreate") OnCreate = ctx.NotifyHandler(p);
    else if (n == "OnActivate") OnActivate = ctx.NotifyHandler(p);
    else if (n == "OnClose") OnClose = ctx.CloseHandler(p);
    else if (n == "Caption") caption_ = StringValue(p, ctx);
    // What the designer stores about itself and the desktop's scaling.
    else if (n == "OldCreateOrder" || n == "PixelsPerInch" || n == "TextHeight" || n == "PrintScale" || n == "Scaled"
             || n == "Left" || n == "Top") {
    } else TWinControl::SetProperty(p, ctx);
}
