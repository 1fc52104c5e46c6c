#include "platform/Forms.h"

#include "platform/qt/HostWidget.h"
#include "platform/qt/ScaledView.h"
#include "platform/qt/ScreenPlacement.h"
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


namespace {
FormHost* g_host = nullptr;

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
    TForm* main = g_host ? g_host->MainForm() : nullptr;
    return main && main != form && main->IsSurround() ? main : nullptr;
}

// A window of its own, not a form embedded in a surround's view.
bool OwnWindow(const QWidget* widget)
{
    return widget->isWindow() && !widget->graphicsProxyWidget();
}

} // namespace

void SetFormHost(FormHost* host)
{
    g_host = host;
}

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner)
{
    visible_ = false;
    color_ = clBtnFace;
    left_ = 0; top_ = 0; width_ = 320; height_ = 240;
    QWidget* w = CreateHostWidget(this);
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    w->setFocusPolicy(Qt::NoFocus);
    AttachWidget(w);
    if (g_host)
        w->setWindowTitle(QString::fromStdString(g_host->Title()));
}

TForm::~TForm()
{
    // Closing the window activates another; whatever looks for this form
    // from there must not find it.
    LeaveOwner();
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
    DoNotify(OnCreate, this);
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    widget_->setWindowFlag(Qt::FramelessWindowHint, style == bsNone);
}

void TForm::SetWindowState(TWindowState state)
{
    windowState_ = state;
    if (visible_)
        PlaceOnScreen();
}

void TForm::PlaceOnScreen()
{
    if (TForm* host = HostOf(this)) {
        // Centred on the program's monitor within the surround, which
        // keeps it so as it grows to full screen or follows the screen
        // (PlaceHostedForms), and drawn at the scale the monitor asks for.
        if (Position != poScreenCenter && windowState_ != wsMaximized)
            return;
        const platform::HostedPlace place = platform::PlaceHostedForm(host->widget_, QSize(width_, height_));
        SetBounds(place.bounds.x(), place.bounds.y(), width_, height_);
        platform::PlaceInSurround(host->widget_, widget_, place.at, place.scale, ToQColor(host->color_));
        return;
    }
    const platform::MonitorPlace place = platform::PlaceOnMonitor(widget_, windowState_ == wsMaximized && IsSurround());
    if (!place.screen)
        return;
    const QRect area = place.geometry;
    if (windowState_ == wsMaximized) {
        // Without a window manager a maximise request does nothing, so the
        // window is given the screen's geometry as well; with one, the
        // geometry names the monitor the window goes full screen on.
        if (widget_->windowHandle() && widget_->windowHandle()->screen() != place.screen)
            widget_->windowHandle()->setScreen(place.screen);
        widget_->setGeometry(area);
        // A borderless maximised form is a surround: only full screen
        // covers the panels too, which a maximised window leaves visible.
        widget_->setWindowState(IsSurround() ? Qt::WindowFullScreen : Qt::WindowMaximized);
        // The monitors by index for a window manager that takes them (it
        // would otherwise keep a full-screen window where it was).
        if (place.outputs && IsSurround() && widget_->isVisible())
            x11::FullScreenOn(widget_, *place.outputs);
    } else if (!shownOnce_ && Position == poScreenCenter) {
        const int left = area.left() + (area.width() - width_) / 2;
        const int top = area.top() + (area.height() - height_) / 2;
        SetBounds(left, top, width_, height_);
    }
}

void TForm::PlaceHostedForms()
{
    for (TControl* control : Controls())
        if (auto* form = dynamic_cast<TForm*>(control); form && form->Visible())
            form->PlaceOnScreen();
}

// The X server fills the window with the form's colour before Qt's first
// paint, so a full-screen window never flashes another colour.
void TForm::UseServerBackground()
{
    if (OwnWindow(widget_))
        serverBackground_ = x11::SetWindowBackground(widget_, ToQColor(color_));
}

void TForm::ColorChanged()
{
    if (serverBackground_)
        UseServerBackground();
    TWinControl::ColorChanged();
}

void TForm::VisibleChanged()
{
    if (visible_) {
        if (TForm* host = HostOf(this); host && Parent() != host)
            SetParent(host);
        PlaceOnScreen();
        UseServerBackground();
        if (IsSurround() && OwnWindow(widget_) && !shownOnce_)
            // The surround follows the screen while the program runs: a
            // projector plugged in, mirrored, another resolution, density or
            // primary monitor.
            platform::FollowScreen(widget_, [this] {
                PlaceOnScreen();
                PlaceHostedForms();
                platform::CoverMonitors(widget_, ToQColor(color_));
            });
        if (OwnWindow(widget_) && !closeKey_) {
            // Alt+F4 closes the window, as users of the program expect,
            // also where the window manager binds no such key (tiling ones).
            closeKey_ = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), widget_);
            QObject::connect(closeKey_, &QShortcut::activated, widget_, [this] { FrontForm()->Close(); });
        }
        shownOnce_ = true;
        widget_->show();
    } else {
        widget_->hide();
    }
}

void TForm::BoundsChanged(const TRect&)
{
    widget_->move(left_, top_);
    widget_->resize(width_, height_);
}

void TForm::TextChanged()
{
    // The window title carries the application's title, which is what a
    // task bar shows; the caption itself is never shown by these borderless forms.
}

void TForm::Show()
{
    SetVisible(true);
    BringToFront();
    platform::ShowingWindow(widget_)->activateWindow();
}

bool TForm::OnScreen() const
{
    return widget_->isVisible() && x11::WindowViewable(platform::ShowingWindow(widget_));
}

void TForm::ShowAgain()
{
    if (!visible_ || !widget_->isVisible() || !OwnWindow(widget_))
        return;
    // Withdrawing the window first makes the window manager take the new
    // request as a fresh one, whatever it made of the first.
    widget_->hide();
    PlaceOnScreen();
    widget_->show();
    widget_->raise();
}

void TForm::Hide()
{
    SetVisible(false);
}

void TForm::Close()
{
    const bool mainForm = g_host && g_host->MainForm() == this;
    TCloseAction action = mainForm ? caFree : caHide;
    if (OnClose)
        InvokeHandler([&] { OnClose(this, action); });
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: widget_->showMinimized(); break;
    case caFree:
        if (mainForm)
            g_host->Terminate();
        else
            Hide();
        break;
    case caNone: break;
    }
}

void TForm::BringToFront()
{
    widget_->raise();
}

TForm* TForm::FrontForm()
{
    // Children are listed bottom to top, as Qt stacks them.
    const QObjectList& children = widget_->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(platform::ShownThrough(*it));
        if (auto* form = child && child->isVisible() ? dynamic_cast<TForm*>(TWinControl::FromHandle(child)) : nullptr)
            return form;
    }
    return this;
}

bool TForm::Active() const
{
    return widget_->isActiveWindow();
}

void TForm::SetFocus()
{
    if (!visible_ || !enabled_ || !widget_->isVisible())
        throw Exception("Cannot focus a disabled or invisible window");
    widget_->raise();
    platform::ShowingWindow(widget_)->activateWindow();
    if (!widget_->focusWidget())
        FocusFirstControl();
}

void TForm::FocusFirstControl()
{
    std::vector<TWinControl*> order;
    for (TControl* c : Controls())
        if (auto* w = dynamic_cast<TWinControl*>(c))
            order.push_back(w);
    std::stable_sort(order.begin(), order.end(), [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* w : order) {
        QWidget* qw = w->Widget();
        if (w->TabStop && qw->isVisible() && qw->isEnabled() && (qw->focusPolicy() & Qt::TabFocus)) {
            qw->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool TForm::WidgetEvent(QEvent* event, const std::function<bool()>& base)
{
    switch (event->type()) {
    case QEvent::Paint: {
        const QRegion& region = static_cast<QPaintEvent*>(event)->region();
        QPainter painter(widget_);
        // Without memory for its back buffer Qt cannot draw the window at
        // all, and it would stand black or empty, closed to every click.
        if (!painter.isActive())
            platform::EndWithMessage("kvarlet: too little memory to draw the window\n");
        platform::WindowsDrawn();
        const QColor background = ToQColor(color_);
        for (const QRect& r : region)
            painter.fillRect(r, background);
        PaintControls(painter, region);
        if (!painted_) {
            painted_ = true;
            ReportFirstPaint(widget_);
        }
        return true;
    }
    case QEvent::Close:
        // The window manager's close (or Alt+F4) goes through the closing
        // of the form the user sees in front: a hosted one, where there is.
        event->ignore();
        FrontForm()->Close();
        return true;
    case QEvent::Resize:
        if (OwnWindow(widget_))
            PlaceHostedForms();
        if (OwnWindow(widget_) && IsSurround())
            platform::CoverMonitors(widget_, ToQColor(color_));
        break;
    case QEvent::WindowActivate: {
        const bool result = base();
        // Managed by the window manager once it is active.
        if (IsSurround() && OwnWindow(widget_)) {
            platform::TellMirrors(widget_);
            platform::CoverMonitors(widget_, ToQColor(color_));
        }
        if (!widget_->focusWidget())
            FocusFirstControl();
        DoNotify(OnActivate, this);
        return result;
    }
    case QEvent::MouseButtonPress:
        // A click activates the window, as it would under any window
        // manager; without one nothing else would.
        if (!widget_->isActiveWindow())
            platform::ShowingWindow(widget_)->activateWindow();
        break;
    case QEvent::Move:
        if (!widget_->isMaximized()) {
            left_ = widget_->x();
            top_ = widget_->y();
        }
        // The hosted forms are placed on a monitor, in the window's
        // coordinates: a window moved to another monitor places them anew.
        if (OwnWindow(widget_) && IsSurround()) {
            PlaceHostedForms();
            platform::CoverMonitors(widget_, ToQColor(color_));
        }
        break;
    default:
        break;
    }
    return HostEvent(event, base);
}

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
        if (BoolValue(p, ctx)) ctx.Fail(p.line, "forms are shown by the program, not by their description");
    } else TWinControl::SetProperty(p, ctx);
}
