#include "platform/Forms.h"

#include "platform/HostWidget.h"
#include "platform/Session.h"
#include "platform/X11.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <iterator>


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

// Lets the window system paint a form that shows nothing but its colour:
// Qt would otherwise keep a back buffer of the window's size (five
// megabytes for a full-screen backdrop) only to fill it with one colour.
// While such a form has no controls its exposures are left to the X
// server, which fills them with the window's background pixel.
class ServerPaintedBackground : public QObject {
public:
    ServerPaintedBackground(TForm* form, QObject* parent) : QObject(parent), form_(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && form_->Controls().empty())
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    TForm* form_;
};

// Whether the window manager keeps a window transient for a surround in
// front of it; until it is seen not to, the program's windows are made so.
bool g_transientsInFront = true;

// Some window managers (metacity, marco) lift a full-screen surround to
// their full-screen layer while a window transient for it has the focus,
// but leave that window, of the normal type, in the normal layer below it.
// Seen there, the window lets go of its owner and the surround is
// activated, as a click on it would: the window manager ranks the layers
// anew as the surround hands the activation on, and the surround, no longer
// the owner of the active window, goes below it. Checked a few times while
// the window manager settles.
void KeepInFrontOfSurround(QWidget* widget, QPointer<QWidget> surround, int check = 0)
{
    static constexpr int kCheckAfterMs[] = {300, 1000, 3000, 8000};
    QTimer::singleShot(kCheckAfterMs[check], widget, [widget, surround, check] {
        if (!surround || !widget->isVisible())
            return;
        // Only once the window is active does the order tell: before, the
        // window manager may not have ranked it yet (fluxbox then lists the
        // surround above it), and a window manager that keeps the window in
        // front only as a transient (fluxbox) must not see it let go.
        if (widget->isActiveWindow() && x11::StackedAbove(surround, widget)) {
            g_transientsInFront = false;
            x11::SetTransientFor(widget, nullptr);
            x11::ActivateNow(surround);
        } else if (check + 1 < static_cast<int>(std::size(kCheckAfterMs))) {
            KeepInFrontOfSurround(widget, surround, check + 1);
        }
    });
}

// Maps the form's window. The other windows of a program whose main form
// is a surround are transient for it: most window managers keep a
// full-screen window above the panels only while it or a window transient
// for it has the focus, and keep a transient window above its owner.
void ShowWindow(TForm* form)
{
    QWidget* widget = form->Widget();
    TForm* main = g_host ? g_host->MainForm() : nullptr;
    // No task-bar or pager entry of its own: the task bar's one entry is
    // the window in front of it, where the user works.
    if (form->IsSurround())
        x11::KeepOffTaskbar(widget);
    widget->show();
    if (g_transientsInFront && main && main != form && main->IsSurround()) {
        x11::SetTransientFor(widget, main->Widget());
        KeepInFrontOfSurround(widget, main->Widget());
    }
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
    QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    if (windowState_ == wsMaximized) {
        // Without a window manager a maximise request does nothing, so the
        // window is given the screen's geometry as well.
        widget_->setGeometry(area);
        // A borderless maximised form is a surround: only full screen
        // covers the panels too, which a maximised window leaves visible.
        widget_->setWindowState(IsSurround() ? Qt::WindowFullScreen : Qt::WindowMaximized);
    } else if (!shownOnce_ && Position == poScreenCenter) {
        const int left = area.left() + (area.width() - width_) / 2;
        const int top = area.top() + (area.height() - height_) / 2;
        SetBounds(left, top, width_, height_);
    }
}

void TForm::UseServerBackground()
{
    if (!Controls().empty() || !x11::SetWindowBackground(widget_, ToQColor(color_)))
        return;
    if (!serverBackground_) {
        serverBackground_ = true;
        QWindow* window = widget_->windowHandle();
        window->installEventFilter(new ServerPaintedBackground(this, window));
    }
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
        PlaceOnScreen();
        shownOnce_ = true;
        UseServerBackground();
        ShowWindow(this);
    } else {
        widget_->hide();
    }
}

void TForm::BoundsChanged(const QRect&)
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
    widget_->activateWindow();
}

bool TForm::OnScreen() const
{
    return widget_->isVisible() && x11::WindowViewable(widget_);
}

void TForm::ShowAgain()
{
    if (!visible_ || !widget_->isVisible())
        return;
    // Withdrawing the window first makes the window manager take the new
    // request as a fresh one, whatever it made of the first.
    widget_->hide();
    PlaceOnScreen();
    ShowWindow(this);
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

bool TForm::Active() const
{
    return widget_->isActiveWindow();
}

void TForm::SetFocus()
{
    if (!visible_ || !enabled_ || !widget_->isVisible())
        throw Exception("Cannot focus a disabled or invisible window");
    widget_->raise();
    widget_->activateWindow();
    // Once the program has been active, a request may race a click that
    // the window manager has seen and Qt not yet (see x11::ActivateNow).
    if (platform::ProgramHasBeenActive())
        x11::ActivateNow(widget_);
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
        // The window manager's close goes through the form's own closing.
        event->ignore();
        Close();
        return true;
    case QEvent::WindowActivate: {
        const bool result = base();
        if (!widget_->focusWidget())
            FocusFirstControl();
        DoNotify(OnActivate, this);
        return result;
    }
    case QEvent::MouseButtonPress:
        // A click activates the window, as it would under any window
        // manager; without one nothing else would.
        if (!widget_->isActiveWindow())
            widget_->activateWindow();
        break;
    case QEvent::Move:
        if (!widget_->isMaximized()) {
            left_ = widget_->x();
            top_ = widget_->y();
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
