#include "platform/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

QString Q(const String& s)
{
    return QString::fromStdString(s);
}

// The control behind one of our widgets, or null (a foreign widget, or a
// control that is going).
TWinControl* ControlOf(QObject* object)
{
    auto* bridge = dynamic_cast<ControlBridge*>(object);
    return bridge ? bridge->Control() : nullptr;
}

TAccessibleRole RoleOf(const TControl* control)
{
    if (control->AccessibleRole != arDefault)
        return control->AccessibleRole;
    if (dynamic_cast<const TLabel*>(control))
        return arStaticText;
    if (dynamic_cast<const TImage*>(control))
        return arImage;
    if (dynamic_cast<const TGraphicControl*>(control))
        return arNone; // shapes are decoration
    return arDefault;
}

QAccessible::Role QtRole(TAccessibleRole role, QAccessible::Role otherwise)
{
    switch (role) {
    case arStaticText: return QAccessible::StaticText;
    case arImage: return QAccessible::Graphic;
    case arButton: return QAccessible::Button;
    default: return otherwise;
    }
}

// What is read as the control's content: the program's words for it, else
// a slider's position or the caption.
QString ContentOf(const TControl* control)
{
    if (control->AccessibleText) {
        // Asked from the accessibility bus: a failing callback reads as
        // nothing rather than unwinding through Qt.
        try {
            return Q(control->AccessibleText());
        } catch (...) {
            return {};
        }
    }
    if (auto* bar = dynamic_cast<const TTrackBar*>(control))
        return QString::number(bar->Position());
    return Q(control->Caption());
}

QString NameOf(const TControl* control)
{
    if (!control->AccessibleName.empty())
        return Q(control->AccessibleName);
    return RoleOf(control) == arStaticText ? ContentOf(control) : QString();
}

// The read-only text of an object that has no caret and no selection; the
// text itself comes from the class that uses it.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    virtual QString Content() const = 0;

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString content = Content();
        const int size = static_cast<int>(content.size());
        end = (end < 0 || end > size) ? size : end;
        start = std::clamp(start, 0, end);
        return content.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Content().size()); }
    // Every character stands where the whole object does: a review of the
    // window's lines places the text by these rectangles.
    QRect characterRect(int) const override { return Bounds(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

protected:
    // Where the characters stand; none unless the class says.
    virtual QRect Bounds() const { return {}; }
};

// A windowless control, shown as a child of the window that paints it. It
// lives as long as its control (the observer deletes it with the control).
class GraphicAccessible final : public QAccessibleInterface,
                                public QAccessibleActionInterface,
                                public ReadOnlyText {
public:
    explicit GraphicAccessible(TGraphicControl* control) : control_(control) {}

    TGraphicControl* Control() const { return control_; }
    // The text assistive tools were last told; empty until they were told.
    QString reported;
    // When they were last told, and whether a later text waits its turn.
    QElapsedTimer sinceReport;
    bool reportPending = false;

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        QWidget* host = Host();
        return host ? host->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        QWidget* host = Host();
        return host ? QAccessible::queryAccessibleInterface(host) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return NameOf(control_);
        case QAccessible::Description: return Q(control_->AccessibleDescription);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QWidget* host = Host();
        if (!host)
            return {};
        const QRect bounds = control_->BoundsRect();
        return QRect(host->mapToGlobal(bounds.topLeft()), bounds.size());
    }
    QAccessible::Role role() const override { return QtRole(RoleOf(control_), QAccessible::Graphic); }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        QWidget* host = Host();
        state.invisible = !control_->Visible() || !host || !host->isVisible();
        state.disabled = !control_->Enabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        const TAccessibleRole role = RoleOf(control_);
        if (type == QAccessible::ActionInterface && role == arButton)
            return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::TextInterface && role == arStaticText)
            return static_cast<QAccessibleTextInterface*>(this);
        return nullptr;
    }

    // Pressing: what a click does, for a control that can be clicked.
    QStringList actionNames() const override
    {
        return control_->Enabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override
    {
        // Only where a click could reach it: enabled and on the screen.
        if (action == pressAction() && control_->Enabled() && !state().invisible)
            control_->Press();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The text of a label.
    QString Content() const override { return ContentOf(control_); }

private:
    QWidget* Host() const
    {
        TWinControl* parent = control_->Parent();
        return parent ? parent->Widget() : nullptr;
    }
    TGraphicControl* control_;
};

// Interfaces of the windowless controls, by control. On the heap and never
// freed: controls still report to it while the program's statics go.
std::unordered_map<const TControl*, QAccessible::Id>& Registered()
{
    static auto* registered = new std::unordered_map<const TControl*, QAccessible::Id>;
    return *registered;
}

GraphicAccessible* InterfaceFor(TGraphicControl* control)
{
    auto& registered = Registered();
    if (const auto it = registered.find(control); it != registered.end()) {
        if (auto* known = QAccessible::accessibleInterface(it->second))
            return static_cast<GraphicAccessible*>(known);
        registered.erase(it);
    }
    auto* created = new GraphicAccessible(control);
    registered[control] = QAccessible::registerAccessibleInterface(created);
    return created;
}

QAccessibleInterface* InterfaceOf(TControl* control)
{
    if (auto* windowed = dynamic_cast<TWinControl*>(control))
        return windowed->Widget() ? QAccessible::queryAccessibleInterface(windowed->Widget()) : nullptr;
    return InterfaceFor(static_cast<TGraphicControl*>(control));
}

// A window or a custom control: its children are its windowed and its
// windowless controls, in creation order, without the decoration.
class HostAccessible final : public QAccessibleWidget {
public:
    explicit HostAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    int childCount() const override { return static_cast<int>(Exposed().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const auto children = Exposed();
        if (index < 0 || index >= static_cast<int>(children.size()))
            return nullptr;
        return InterfaceOf(children[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto children = Exposed();
        for (size_t i = 0; i < children.size(); ++i)
            if (InterfaceOf(children[i]) == child)
                return static_cast<int>(i);
        return -1;
    }

    QString text(QAccessible::Text t) const override
    {
        if (TWinControl* control = ControlOf(widget())) {
            if (t == QAccessible::Name && !control->AccessibleName.empty())
                return Q(control->AccessibleName);
            if (t == QAccessible::Description && !control->AccessibleDescription.empty())
                return Q(control->AccessibleDescription);
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::Role role() const override
    {
        TWinControl* control = ControlOf(widget());
        if (!control)
            return QAccessible::Client;
        // The program's one window is the frame a screen reader names by the
        // title; a form hosted inside it is a plain part of it.
        if (dynamic_cast<TForm*>(control))
            return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
        return QtRole(RoleOf(control), QAccessible::Client);
    }

    QStringList actionNames() const override
    {
        if (!IsButton())
            return QAccessibleWidget::actionNames();
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override
    {
        if (!IsButton()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        TWinControl* control = ControlOf(widget());
        if (control && action == pressAction() && widget()->isEnabled() && widget()->isVisible())
            control->Press();
    }

private:
    bool IsButton() const
    {
        TWinControl* control = ControlOf(widget());
        return control && RoleOf(control) == arButton;
    }
    std::vector<TControl*> Exposed() const
    {
        std::vector<TControl*> exposed;
        TWinControl* control = ControlOf(widget());
        if (!control)
            return exposed;
        for (TControl* child : control->Controls()) {
            auto* windowed = dynamic_cast<TWinControl*>(child);
            if (RoleOf(child) != arNone && (!windowed || windowed->Widget()))
                exposed.push_back(child);
        }
        return exposed;
    }
};


// A slider: named by the program, and its value read in the program's
// words. Qt's bridge of this version passes no value text to AT-SPI, so
// the words are the description as well. Its text is its name with the
// words: what a screen reader's review of the window's lines reads for it
// (without a text it reads only the role and a bare number).
class SliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface, public ReadOnlyText {
public:
    explicit SliderAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Slider) {}

    QString Content() const override
    {
        const TTrackBar* bar = Bar();
        if (!bar)
            return {};
        const QString name = text(QAccessible::Name);
        const QString words = ContentOf(bar);
        return name.isEmpty() ? words : name + QLatin1Char(' ') + words;
    }
    QRect Bounds() const override { return rect(); }

    QString text(QAccessible::Text t) const override
    {
        if (const TTrackBar* bar = Bar()) {
            if (t == QAccessible::Name && !bar->AccessibleName.empty())
                return Q(bar->AccessibleName);
            if (t == QAccessible::Value || t == QAccessible::Description)
                return ContentOf(bar);
        }
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return Bar() ? Bar()->Position() : 0; }
    // As the mouse can: not while the slider is disabled; within its range.
    void setCurrentValue(const QVariant& value) override
    {
        TTrackBar* bar = Bar();
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        if (!bar || !ok || !std::isfinite(wanted) || !bar->Enabled())
            return;
        const double inRange = std::clamp(wanted, static_cast<double>(bar->Min()), static_cast<double>(bar->Max()));
        bar->SetPosition(static_cast<int>(std::lround(inRange)));
    }
    QVariant maximumValue() const override { return Bar() ? Bar()->Max() : 0; }
    QVariant minimumValue() const override { return Bar() ? Bar()->Min() : 0; }
    QVariant minimumStepSize() const override { return Bar() ? Bar()->LineSize() : 1; }

private:
    TTrackBar* Bar() const { return dynamic_cast<TTrackBar*>(ControlOf(widget())); }
};

// Asked by Qt for every object it shows; ours are the widgets with a
// control behind them. Buttons keep Qt's own interface.
QAccessibleInterface* Factory(const QString& key, QObject* object)
{
    if (!ControlOf(object))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (key == QLatin1String("QSlider"))
        return new SliderAccessible(widget);
    if (key == QLatin1String("QWidget"))
        return new HostAccessible(widget);
    return nullptr;
}

// The least time between two reports of a label's changing text. A run
// changes the velocity's text on nearly every frame; each change is three
// events, which a screen reader queues and then drops unpresented (Orca
// presents no label's text change), and under them it falls behind: it
// then skips the focus moves queued with them, Pauza's after Start among
// them. One report a second keeps the text current on the bus.
constexpr int ReportGapMs = 1000;

// Tells of a label's text when it differs from what was told last, at most
// once in ReportGapMs with the latest text told at the end of the gap, or
// again at once when asked to (a pause, the end of a run).
void ReportText(TControl* control, bool again)
{
    auto* graphic = dynamic_cast<TGraphicControl*>(control);
    if (!graphic || RoleOf(graphic) != arStaticText || !QAccessible::isActive())
        return;
    GraphicAccessible* iface = InterfaceFor(graphic);
    const QString text = ContentOf(graphic);
    if (text == iface->reported && !again)
        return;
    if (!again && iface->sinceReport.isValid() && iface->sinceReport.elapsed() < ReportGapMs) {
        if (!iface->reportPending) {
            iface->reportPending = true;
            // By id: the label may go before the gap ends.
            const QAccessible::Id id = QAccessible::uniqueId(iface);
            const auto wait = static_cast<int>(ReportGapMs - iface->sinceReport.elapsed());
            QTimer::singleShot(std::max(wait, 0), QCoreApplication::instance(), [id] {
                auto* pending = static_cast<GraphicAccessible*>(QAccessible::accessibleInterface(id));
                if (!pending || !pending->reportPending)
                    return;
                pending->reportPending = false;
                ReportText(pending->Control(), false);
            });
        }
        return;
    }
    iface->reportPending = false;
    iface->sinceReport.start();
    QAccessibleTextUpdateEvent update(iface, 0, iface->reported, text);
    iface->reported = text;
    QAccessible::updateAccessibility(&update);
    if (graphic->AccessibleName.empty()) {
        QAccessibleEvent renamed(iface, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Where a message is said from on a Qt without announcement events: a
// notification, which Orca speaks as it starts to show, in a status bar,
// which spares the role word ("notification") before the message. Neither
// is among the window's children, so neither stands in the window's
// contents nor in a review of its lines; they name the window as parent.
class Notice final : public QAccessibleInterface {
public:
    Notice(QAccessible::Role role, Notice* inner) : role_(role), inner_(inner)
    {
        if (inner_)
            inner_->outer_ = this;
    }

    QString message;
    bool shown = false;
    QPointer<QWidget> about;

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Window() ? Window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        if (outer_)
            return outer_;
        return Window() ? QAccessible::queryAccessibleInterface(Window()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override { return index == 0 ? inner_ : nullptr; }
    int childCount() const override { return inner_ ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child == inner_ ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const QString& said = outer_ ? message : inner_->message;
        return t == QAccessible::Name ? said : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !shown;
        return state;
    }

private:
    QWidget* Window() const
    {
        const Notice* bar = outer_ ? outer_ : this;
        return bar->about ? bar->about->window() : nullptr;
    }
    QAccessible::Role role_;
    Notice* inner_;
    Notice* outer_ = nullptr;
};

void Say(QWidget* window, const QString& message)
{
    // On the heap and never freed, like the table of the windowless
    // controls: the bus may ask for them until the very end.
    static Notice* const note = [] {
        auto* inner = new Notice(QAccessible::Notification, nullptr);
        auto* bar = new Notice(QAccessible::StatusBar, inner);
        QAccessible::registerAccessibleInterface(inner);
        QAccessible::registerAccessibleInterface(bar);
        return inner;
    }();
    auto* bar = static_cast<Notice*>(note->parent());
    if (note->shown) {
        note->shown = false;
        QAccessibleEvent hidden(note, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
    }
    bar->about = window;
    note->message = message;
    note->shown = true;
    QAccessibleEvent shown(note, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
#else
void Say(QWidget* window, const QString& message)
{
    QAccessibleAnnouncementEvent event(window, message);
    QAccessible::updateAccessibility(&event);
}
#endif

// The sliders whose change of description is still to be told: Orca fails
// on a description change of the object it presents (Qt's bridge of this
// version sends the object in place of the new text), so the change of a
// focused slider is told once the focus has left it. Told it must be:
// screen readers keep a description until they hear of a change.
std::vector<QPointer<QWidget>>& UntoldDescriptions()
{
    static auto* untold = new std::vector<QPointer<QWidget>>;
    return *untold;
}

void TellDescription(QWidget* widget)
{
    QAccessibleEvent described(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

// A slider the keyboard moves says its value in the program's words; the
// bare number Qt would send as well is left out, as it would only be cut
// off by the words.
bool SaysItsValue(QObject* object)
{
    auto* bar = dynamic_cast<TTrackBar*>(ControlOf(object));
    return bar && bar->AccessibleText && bar->Widget() && bar->Widget()->hasFocus();
}

// Sees every accessibility event before Qt's bridge does.
void Filter(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::ValueChanged && SaysItsValue(event->object()))
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&Filter);
    if (event->type() == QAccessible::Focus && !UntoldDescriptions().empty()) {
        // Copied out first: telling runs this filter again.
        std::vector<QPointer<QWidget>> told;
        auto& untold = UntoldDescriptions();
        std::erase_if(untold, [&](const QPointer<QWidget>& widget) {
            if (widget == event->object())
                return false;
            told.push_back(widget);
            return true;
        });
        for (const QPointer<QWidget>& widget : told)
            if (widget)
                TellDescription(widget);
    }
}

class Observer final : public AccessibilityObserver {
public:
    void CaptionChanged(TControl* control) override { ReportText(control, false); }
    void ValueChanged(TControl* control) override
    {
        auto* windowed = dynamic_cast<TWinControl*>(control);
        if (!windowed || !windowed->Widget())
            return;
        QWidget* widget = windowed->Widget();
        if (!SaysItsValue(widget)) {
            TellDescription(widget);
            return;
        }
        auto& untold = UntoldDescriptions();
        if (std::find(untold.begin(), untold.end(), widget) == untold.end())
            untold.emplace_back(widget);
        Say(widget->window(), ContentOf(control));
    }
    void StateChanged(TControl* control) override
    {
        auto* graphic = dynamic_cast<TGraphicControl*>(control);
        if (!graphic || RoleOf(graphic) == arNone || !QAccessible::isActive())
            return;
        QAccessible::State changed;
        changed.invisible = true;
        changed.disabled = true;
        QAccessibleStateChangeEvent event(InterfaceFor(graphic), changed);
        QAccessible::updateAccessibility(&event);
    }
    void ControlDestroyed(TControl* control) override
    {
        auto& registered = Registered();
        const auto it = registered.find(control);
        if (it == registered.end())
            return;
        const QAccessible::Id id = it->second;
        registered.erase(it);
        if (QCoreApplication::instance() && QAccessible::accessibleInterface(id))
            QAccessible::deleteAccessibleInterface(id);
    }
};

// A description waiting for the focus to leave its control's widget.
class DescriptionOnReturn final : public QObject {
public:
    DescriptionOnReturn(TWinControl* control, String description)
        : QObject(control->Widget()), control_(control), description_(std::move(description))
    {
        control->Widget()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Set once the focus has arrived where it goes: told while the
        // control still has the screen reader's attention, the change would
        // reach Orca 43 as the control itself (Qt 6.4 sends the object in
        // place of the text), which it fails to speak.
        if (event->type() == QEvent::FocusOut)
            QTimer::singleShot(0, this, [this] {
                // Not if SetDescription replaced it meanwhile.
                const auto it = Waiting().find(control_);
                if (it == Waiting().end() || it->second != this)
                    return;
                // Out of the table first: SetDescription drops what waits.
                TWinControl* control = control_;
                const String description = description_;
                Waiting().erase(control);
                deleteLater();
                platform::SetDescription(control, description);
            });
        return false;
    }
    // By control; each entry is a child of the control's widget, so it goes
    // with the control.
    static std::unordered_map<const TControl*, QPointer<DescriptionOnReturn>>& Waiting()
    {
        static auto* waiting = new std::unordered_map<const TControl*, QPointer<DescriptionOnReturn>>;
        return *waiting;
    }
    static void Drop(const TControl* control)
    {
        auto& waiting = Waiting();
        if (const auto it = waiting.find(control); it != waiting.end()) {
            if (it->second)
                it->second->deleteLater();
            waiting.erase(it);
        }
    }

private:
    TWinControl* control_;
    String description_;
};

} // namespace

namespace platform {

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&Factory);
    QAccessible::installUpdateHandler(&Filter);
    // Never freed, like the table above.
    SetAccessibilityObserver(new Observer);
}

void AnnounceText(TControl* control)
{
    if (control)
        ReportText(control, true);
}

void Announce(TWinControl* window, const String& message)
{
    if (window && window->Widget())
        Say(window->Widget()->window(), Q(message));
}

void SetDescription(TControl* control, const String& description)
{
    if (!control)
        return;
    DescriptionOnReturn::Drop(control);
    if (control->AccessibleDescription == description)
        return;
    control->AccessibleDescription = description;
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        // Qt's own interfaces (the buttons') read the widget's description.
        if (QWidget* widget = windowed->Widget())
            widget->setAccessibleDescription(Q(description));
        return;
    }
    QAccessibleEvent described(InterfaceFor(static_cast<TGraphicControl*>(control)), QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

void SetDescriptionOnReturn(TWinControl* control, const String& description)
{
    if (!control)
        return;
    QWidget* widget = control->Widget();
    if (!widget || !widget->hasFocus()) {
        SetDescription(control, description);
        return;
    }
    DescriptionOnReturn::Drop(control);
    DescriptionOnReturn::Waiting()[control] = new DescriptionOnReturn(control, description);
}

} // namespace platform
