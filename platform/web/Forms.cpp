// The browser's part of forms (platform/Forms.h): the page is the surround
// (the borderless maximised form, a backdrop); every other form is a box
// of its client size inside it, centred and scaled down to fit a smaller
// viewport. The page has one active form: the one shown last.
#include "platform/OneWindow.h"

#include "platform/web/Controls.h"

// Nothing besides the form's element.
struct TForm::NativeForm {};

TForm::NativeForm* TForm::MakeNativeForm(TForm& form)
{
    // Every form is a box in the page, shown once placed.
    form.native_->element = web::Create(web::Kind::Box, 0);
    web::SetVisible(form.native_->element, false);
    return new NativeForm;
}

void TForm::NativeFormDeleter::operator()(NativeForm* native) const
{
    delete native;
}

// The page draws no border and has no window states: a form is placed by
// its size alone (BoundsChanged).
void TForm::ShowBorderStyle() {}
void TForm::ShowWindowState() {}

// The page cannot minimise a box: it is hidden.
void TForm::Minimize() { Hide(); }

void TForm::BoundsChanged(const TRect&)
{
    // The page places a form; its own Left and Top are the desktop's.
    if (IsSurround())
        web::PlaceInPage(native_->element, 0, 0);
    else
        web::PlaceInPage(native_->element, width_, height_);
}

void TForm::ColorChanged()
{
    web::SetBackground(native_->element, ToCss(color_));
    TWinControl::ColorChanged();
}

void TForm::VisibleChanged()
{
    BoundsChanged(BoundsRect());
    if (visible_)
        BringToFront();
}

void TForm::Show() { platform::ShowInOneWindow(*this); }

void TForm::BringToFront()
{
    // Forms stack in the order they came to the front; the surround stays below.
    static int front = 1;
    web::SetLayer(native_->element, IsSurround() ? 0 : ++front);
    web::AppendAgain(native_->element);
}

bool TForm::Active() const
{
    return platform::ActiveInOneWindow(*this);
}

void TForm::SetFocus()
{
    if (!visible_ || !enabled_)
        return;
    if (!Focused())
        platform::FocusFirstControl(*this);
}

bool TForm::HandleEvent(platform::NativeEvent& event)
{
    return TWinControl::HandleEvent(event);
}
