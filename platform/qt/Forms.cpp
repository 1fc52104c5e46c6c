#include "platform/qt/Forms.h"

#include "platform/qt/HostWidget.h"
#include "platform/qt/ScreenScaling.h"
#include "platform/qt/Session.h"
#include "platform/qt/X11.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShortcut>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <ctime>


struct TForm::NativeForm {
    // The X server paints the window's background (UseServerBackground).
    bool serverBackground = false;
    bool painted = false;
    bool shownOnce = false;
    QShortcut* closeKey = nullptr; // owned by the widget
};

namespace {

// With KVARLET_REPORT_FIRST_PAINT set, each window's first paint is told on
// stderr with the wall-clock time, for the start-up benchmark.
void ReportFirstPaint(const QWidget* widget)
{
    static const bool wanted = qEnvironmentVariableIsSet("KVARLET_REPORT_FIRST_PAINT");
    if (!wanted)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "first paint %dx%d %lld.%06ld\n", widget->width(), widget->height(),
                 static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
}

// The surround a form is hosted in: the application's main form when that
// is a surround and the form is another. The program then has one window,
// the surround, and every other form lives inside it as a child: no window
// manager has to keep two windows in order, a tiling one honours the one
// full-screen window, and the task bar shows one entry.
TForm* HostOf(const TForm* form)
{
    FormHost* host = TheFormHost();
    TForm* main = host ? host->MainForm() : nullptr;
    return main && main != form && main->IsSurround() ? main : nullptr;
}

// The screen the program goes full screen on: the one the user made
// primary, else the one with the pointer (see platform::ProgramScreen).
QScreen* TargetScreen(QWidget* widget)
{
    if (QScreen* screen = platform::ProgramScreen())
        return screen;
    return widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
}

} // namespace

TForm::NativeForm* TForm::MakeNativeForm(TForm& form)
{
    QWidget* w = CreateHostWidget(&form);
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    w->setFocusPolicy(Qt::NoFocus);
    AttachWidget(form, w);
    if (FormHost* host = TheFormHost())
        w->setWindowTitle(QString::fromStdString(host->Title()));
    return new NativeForm;
}

void TForm::NativeFormDeleter::operator()(NativeForm* native) const
{
    delete native;
}

void TForm::ShowBorderStyle()
{
    WidgetOf(this)->setWindowFlag(Qt::FramelessWindowHint, borderStyle_ == bsNone);
}

namespace {
void PlaceOnScreen(TForm& form);
} // namespace

void TForm::ShowWindowState()
{
    if (visible_)
        PlaceOnScreen(*this);
}

void TForm::Minimize()
{
    WidgetOf(this)->showMinimized();
}

namespace {

void PlaceOnScreen(TForm& form)
{
    if (TForm* host = HostOf(&form)) {
        // Centred in the surround, which keeps it so as it grows to full
        // screen (PlaceHostedForms).
        if (form.Position == poScreenCenter || form.WindowState() == wsMaximized)
            form.SetBounds((WidgetOf(host)->width() - form.Width()) / 2, (WidgetOf(host)->height() - form.Height()) / 2,
                           form.Width(), form.Height());
        return;
    }
    QWidget* widget = WidgetOf(&form);
    QScreen* screen = TargetScreen(widget);
    if (!screen)
        return;
    const QRect area = screen->geometry();
    if (form.WindowState() == wsMaximized) {
        // Without a window manager a maximise request does nothing, so the
        // window is given the screen's geometry as well; with one, the
        // geometry names the monitor the window goes full screen on.
        widget->setGeometry(area);
        // A borderless maximised form is a surround: only full screen
        // covers the panels too, which a maximised window leaves visible.
        widget->setWindowState(form.IsSurround() ? Qt::WindowFullScreen : Qt::WindowMaximized);
    } else if (!form.NativeFormPart().shownOnce && form.Position == poScreenCenter) {
        const int left = area.left() + (area.width() - form.Width()) / 2;
        const int top = area.top() + (area.height() - form.Height()) / 2;
        form.SetBounds(left, top, form.Width(), form.Height());
    }
}

void PlaceHostedForms(TForm& host)
{
    for (TControl* control : host.Controls())
        if (auto* form = dynamic_cast<TForm*>(control); form && form->Visible())
            PlaceOnScreen(*form);
}

// The X server fills the window with the form's colour before Qt's first
// paint, so a full-screen window never flashes another colour.
void UseServerBackground(TForm& form)
{
    if (WidgetOf(&form)->isWindow())
        form.NativeFormPart().serverBackground = x11::SetWindowBackground(WidgetOf(&form), ToQColor(form.Color()));
}

// The visible form hosted in this one that is in front, else this one.
TForm* FrontForm(TForm& form)
{
    // Children are listed bottom to top, as Qt stacks them.
    const QObjectList& children = WidgetOf(&form)->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (auto* hosted = child && child->isVisible() ? dynamic_cast<TForm*>(TWinControl::FromHandle(child)) : nullptr)
            return hosted;
    }
    return &form;
}

void FocusFirstControl(TForm& form)
{
    std::vector<TWinControl*> order;
    for (TControl* c : form.Controls())
        if (auto* w = dynamic_cast<TWinControl*>(c))
            order.push_back(w);
    std::stable_sort(order.begin(), order.end(), [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* w : order) {
        QWidget* qw = WidgetOf(w);
        if (w->TabStop && qw->isVisible() && qw->isEnabled() && (qw->focusPolicy() & Qt::TabFocus)) {
            qw->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

void TForm::ColorChanged()
{
    if (form_->serverBackground)
        UseServerBackground(*this);
    TWinControl::ColorChanged();
}

void TForm::VisibleChanged()
{
    QWidget* widget = WidgetOf(this);
    if (visible_) {
        if (TForm* host = HostOf(this); host && Parent() != host)
            SetParent(host);
        PlaceOnScreen(*this);
        form_->shownOnce = true;
        UseServerBackground(*this);
        if (widget->isWindow() && !form_->closeKey) {
            // Alt+F4 closes the window, as users of the program expect,
            // also where the window manager binds no such key (tiling ones).
            form_->closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), widget);
            QObject::connect(form_->closeKey, &QShortcut::activated, widget, [this] { FrontForm(*this)->Close(); });
        }
        widget->show();
    } else {
        widget->hide();
    }
}

// The window's geometry follows the bounds (TControl::ShowBounds).
void TForm::BoundsChanged(const TRect&) {}

void TForm::Show()
{
    SetVisible(true);
    BringToFront();
    WidgetOf(this)->activateWindow();
}

bool OnScreen(const TForm& form)
{
    QWidget* widget = WidgetOf(&form);
    return widget->isVisible() && x11::WindowViewable(widget->window());
}

void ShowAgain(TForm& form)
{
    QWidget* widget = WidgetOf(&form);
    if (!form.Visible() || !widget->isVisible() || !widget->isWindow())
        return;
    // Withdrawing the window first makes the window manager take the new
    // request as a fresh one, whatever it made of the first.
    widget->hide();
    PlaceOnScreen(form);
    widget->show();
    widget->raise();
}

void TForm::BringToFront()
{
    WidgetOf(this)->raise();
}

bool TForm::Active() const
{
    return WidgetOf(this)->isActiveWindow();
}

void TForm::SetFocus()
{
    QWidget* widget = WidgetOf(this);
    if (!visible_ || !enabled_ || !widget->isVisible())
        throw Exception("Cannot focus a disabled or invisible window");
    widget->raise();
    widget->activateWindow();
    if (!widget->focusWidget())
        FocusFirstControl(*this);
}

bool TForm::HandleEvent(platform::NativeEvent& e)
{
    QEvent* event = e.event;
    switch (event->type()) {
    case QEvent::Paint: {
        const QRegion& region = static_cast<QPaintEvent*>(event)->region();
        QPainter painter(WidgetOf(this));
        // Without memory for its back buffer Qt cannot draw the window at
        // all, and it would stand black or empty, closed to every click.
        if (!painter.isActive())
            platform::EndWithMessage("kvarlet: too little memory to draw the window\n");
        platform::WindowsDrawn();
        const QColor background = ToQColor(color_);
        for (const QRect& r : region)
            painter.fillRect(r, background);
        PaintControls(*this, painter, region);
        if (!form_->painted) {
            form_->painted = true;
            ReportFirstPaint(WidgetOf(this));
        }
        return true;
    }
    case QEvent::Close:
        // The window manager's close (or Alt+F4) goes through the closing
        // of the form the user sees in front: a hosted one, where there is.
        event->ignore();
        FrontForm(*this)->Close();
        return true;
    case QEvent::Resize:
        if (WidgetOf(this)->isWindow())
            PlaceHostedForms(*this);
        break;
    case QEvent::WindowActivate: {
        const bool result = e.base();
        if (!WidgetOf(this)->focusWidget())
            FocusFirstControl(*this);
        DoNotify(OnActivate, this);
        return result;
    }
    case QEvent::MouseButtonPress:
        // A click activates the window, as it would under any window
        // manager; without one nothing else would.
        if (!WidgetOf(this)->isActiveWindow())
            WidgetOf(this)->activateWindow();
        break;
    case QEvent::Move:
        if (!WidgetOf(this)->isMaximized()) {
            left_ = WidgetOf(this)->x();
            top_ = WidgetOf(this)->y();
        }
        break;
    default:
        break;
    }
    return HostEvent(*this, e);
}
