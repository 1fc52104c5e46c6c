// The accessible interfaces of the layer's controls: the windowless
// controls', the windows' (which list them) and the sliders'.
#include "platform/qt/AccessibleControls.h"
#include "platform/qt/Controls.h"

#include "platform/Forms.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace platform::accessibility {

TWinControl* ControlOf(QObject* object)
{
    // The cast gives null both for a null object and for one without the bridge, so callers need
    // to test only the result.
    auto* bridge = dynamic_cast<ControlBridge*>(object);
    return bridge ? bridge->Control() : nullptr;
}

namespace {

// Roles without a Qt counterpart here, arNone among them, take the caller's fallback: Graphic for
// a windowless control, Client for a window.
QAccessible::Role QtRole(TAccessibleRole role, QAccessible::Role otherwise)
{
    switch (role) {
    case arStaticText: return QAccessible::StaticText;
    case arImage: return QAccessible::Graphic;
    case arButton: return QAccessible::Button;
    default: return otherwise;
    }
}

} // namespace

QString ContentOf(const TControl* control)
{
    // A slider without the program's words reads its position.
    if (!control->AccessibleText)
        if (auto* bar = dynamic_cast<const TTrackBar*>(control))
            return QString::number(bar->Position());
    // Asked from the accessibility bus: a failing callback reads as
    // nothing rather than unwinding through Qt.
    try {
        return Q(AccessibleWords(control));
    } catch (...) {
        return {};
    }
}

namespace {

// Static text without a name of its own is named by its content. Other roles then report an empty
// name, even where the control has a caption.
QString NameOf(const TControl* control)
{
    if (!control->AccessibleName.empty())
        return Q(control->AccessibleName);
    return AccessibleRoleOf(control) == arStaticText ? ContentOf(control) : QString();
}

} // namespace

QString ReadOnlyText::text(int start, int end) const
{
    const QString content = Content();
    const int size = static_cast<int>(content.size());
    // The end is settled first, because clamping the start needs an upper bound that is not below
    // 0. With 5 characters, (3, -1) becomes 3 to 5 and yields the last two; (9, 2) becomes 2 to 2
    // and yields nothing.
    end = (end < 0 || end > size) ? size : end;
    start = std::clamp(start, 0, end);
    return content.mid(start, end - start);
}

// Reports the whole text as one run without attributes, whatever offset was asked for.
QString ReadOnlyText::attributes(int, int* start, int* end) const
{
    *start = 0;
    *end = characterCount();
    return {};
}

// The control has no native window, so the top-level window around its parent's widget answers for
// it. Null while there is no parent or the parent has no widget.
QWindow* GraphicAccessible::window() const
{
    QWidget* host = Host();
    return host ? host->window()->windowHandle() : nullptr;
}

QAccessibleInterface* GraphicAccessible::parent() const
{
    // Asking Qt, rather than building an interface here, returns the same object that lists this
    // control among its children, so walking up and down the tree agrees.
    QWidget* host = Host();
    return host ? QAccessible::queryAccessibleInterface(host) : nullptr;
}

QString GraphicAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: return NameOf(control_);
    case QAccessible::Description: return Q(control_->AccessibleDescription);
    default: return {};
    }
}

QRect GraphicAccessible::rect() const
{
    QWidget* host = Host();
    if (!host)
        return {};
    // The bounds are relative to the parent's widget, so only the corner is mapped and the size is
    // kept: a control at (10, 20) in a widget whose origin is at (300, 200) on the screen is
    // reported at (310, 220).
    const QRect bounds = ToQRect(control_->BoundsRect());
    return QRect(host->mapToGlobal(bounds.topLeft()), bounds.size());
}

QAccessible::Role GraphicAccessible::role() const
{
    return QtRole(AccessibleRoleOf(control_), QAccessible::Graphic);
}

QAccessible::State GraphicAccessible::state() const
{
    QAccessible::State state;
    QWidget* host = Host();
    // A visible control still counts as invisible when its parent's widget, or any window around
    // that, is hidden. doAction relies on this to refuse a press on something not shown.
    state.invisible = !control_->Visible() || !host || !host->isVisible();
    state.disabled = !control_->Enabled();
    return state;
}

// The role is asked anew each time and decides what is offered: pressing for a button, text for a
// label. The casts matter: Qt turns the void pointer straight back into the interface it asked
// for, and with several base classes each one sits at its own address.
void* GraphicAccessible::interface_cast(QAccessible::InterfaceType type)
{
    const TAccessibleRole role = AccessibleRoleOf(control_);
    if (type == QAccessible::ActionInterface && role == arButton)
        return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TextInterface && role == arStaticText)
        return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
}

QStringList GraphicAccessible::actionNames() const
{
    // A disabled control lists no action. doAction tests again, since the control may change
    // between the listing and the call.
    return control_->Enabled() ? QStringList{pressAction()} : QStringList{};
}

void GraphicAccessible::doAction(const QString& action)
{
    // Only where a click could reach it: enabled and on the screen.
    if (action == pressAction() && control_->Enabled() && !state().invisible)
        control_->Press();
}

QWidget* GraphicAccessible::Host() const
{
    TWinControl* parent = control_->Parent();
    return parent ? WidgetOf(parent) : nullptr;
}

namespace {

// Interfaces of the windowless controls, by control. On the heap and never
// freed: controls still report to it while the program's statics go.
std::unordered_map<const TControl*, QAccessible::Id>& Registered()
{
    static auto* registered = new std::unordered_map<const TControl*, QAccessible::Id>;
    return *registered;
}

} // namespace

GraphicAccessible* InterfaceFor(TGraphicControl* control)
{
    auto& registered = Registered();
    if (const auto it = registered.find(control); it != registered.end()) {
        // The id may outlive its interface if Qt has already deleted that one; the stale entry is
        // then dropped and a new interface made. The static cast holds because only
        // GraphicAccessible objects enter this map.
        if (auto* known = QAccessible::accessibleInterface(it->second))
            return static_cast<GraphicAccessible*>(known);
        registered.erase(it);
    }
    auto* created = new GraphicAccessible(control);
    // Registering hands the object to Qt's cache, and ForgetInterface deletes it through the id.
    // Giving back the same object each time keeps its reporting state and lets indexOfChild
    // compare pointers.
    registered[control] = QAccessible::registerAccessibleInterface(created);
    return created;
}

// The control serves only as a key and is not dereferenced, so this also works while it is being
// destroyed. A control that was never asked about has no entry, and nothing happens.
void ForgetInterface(TControl* control)
{
    auto& registered = Registered();
    const auto it = registered.find(control);
    if (it == registered.end())
        return;
    const QAccessible::Id id = it->second;
    // Erased before the deletion, so the map does not hold the id of an interface being torn down.
    registered.erase(it);
    // Once the application object is gone, Qt's accessibility cache is left alone and only the map
    // entry goes.
    if (QCoreApplication::instance() && QAccessible::accessibleInterface(id))
        QAccessible::deleteAccessibleInterface(id);
}

namespace {

// Every control that is not a TWinControl is taken to be a TGraphicControl, without a check; a
// third kind derived directly from TControl would break the cast below.
QAccessibleInterface* InterfaceOf(TControl* control)
{
    if (auto* windowed = dynamic_cast<TWinControl*>(control))
        return WidgetOf(windowed) ? QAccessible::queryAccessibleInterface(WidgetOf(windowed)) : nullptr;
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
    // Compares pointers, which works because both kinds of interface are cached and not made anew
    // for each question. Looking may create the interfaces of children not asked about before.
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
        // The program's words win; an empty one, or a control that is going, leaves the answer to
        // Qt's own widget interface.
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
        return QtRole(AccessibleRoleOf(control), QAccessible::Client);
    }

    QStringList actionNames() const override
    {
        // Only a control in the button role swaps Qt's widget actions for a press; doAction makes
        // the same split, so what is listed is what can be done.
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
        return control && AccessibleRoleOf(control) == arButton;
    }
    // Built anew on each call, so it follows controls that come and go. childCount, child and
    // indexOfChild must all go through it, or their indices would disagree.
    std::vector<TControl*> Exposed() const
    {
        std::vector<TControl*> exposed;
        TWinControl* control = ControlOf(widget());
        if (!control)
            return exposed;
        for (TControl* child : control->Controls()) {
            auto* windowed = dynamic_cast<TWinControl*>(child);
            // arNone keeps decoration out, and a windowed control without a widget has no
            // interface to give. With a label, an arNone picture and a button, the label is child
            // 0 and the button child 1.
            if (AccessibleRoleOf(child) != arNone && (!windowed || WidgetOf(windowed)))
                exposed.push_back(child);
        }
        return exposed;
    }
};


// A slider: named by the program, and its value read in the program's
// words: its "valuetext" where Qt passes attributes, else its description
// (ValueTextAttribute). Its text is its name with the words: what a screen
// reader's review of the window's lines reads for it (without a text it
// reads only the role and a bare number).
class SliderAccessible final : public QAccessibleWidget,
                               public QAccessibleValueInterface,
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
                               public QAccessibleAttributesInterface,
#endif
                               public ReadOnlyText {
public:
    explicit SliderAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Slider) {}

    QString Content() const override
    {
        const TTrackBar* bar = Bar();
        if (!bar)
            return {};
        const QString name = text(QAccessible::Name);
        const QString words = ContentOf(bar);
        // A slider named "Volume" whose words are "50 %" reads "Volume 50 %"; without a name only
        // the words are left, with no leading space.
        return name.isEmpty() ? words : name + QLatin1Char(' ') + words;
    }
    QRect Bounds() const override { return rect(); }

    QString text(QAccessible::Text t) const override
    {
        if (const TTrackBar* bar = Bar()) {
            if (t == QAccessible::Name && !bar->AccessibleName.empty())
                return Q(bar->AccessibleName);
            // The value is answered in words here, while currentValue gives the bare number. Where
            // attributes carry the words, a description request goes on to Qt's own answer.
            if (t == QAccessible::Value || (t == QAccessible::Description && !ValueTextAttribute))
                return ContentOf(bar);
        }
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (type == QAccessible::AttributesInterface)
            return static_cast<QAccessibleAttributesInterface*>(this);
#endif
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
        // A value that is no number, or is infinite or NaN, is dropped here: clamping lets NaN
        // through, and rounding it has no defined result.
        if (!bar || !ok || !std::isfinite(wanted) || !bar->Enabled())
            return;
        // Clamped before rounding, so a huge value cannot overflow the int. In a range of 0 to 10,
        // 7.5 becomes 8, 1e12 becomes 10 and -3 becomes 0.
        const double inRange = std::clamp(wanted, static_cast<double>(bar->Min()), static_cast<double>(bar->Max()));
        bar->SetPosition(static_cast<int>(std::lround(inRange)));
    }
    QVariant maximumValue() const override { return Bar() ? Bar()->Max() : 0; }
    QVariant minimumValue() const override { return Bar() ? Bar()->Min() : 0; }
    QVariant minimumStepSize() const override { return Bar() ? Bar()->LineSize() : 1; }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QList<QAccessible::Attribute> attributeKeys() const override { return {QAccessible::Attribute::Custom}; }
    QVariant attributeValue(QAccessible::Attribute key) const override
    {
        const TTrackBar* bar = Bar();
        // The empty map keeps the type that goes with the Custom key, while adding no "valuetext"
        // for a slider that does not say its value in words.
        if (key != QAccessible::Attribute::Custom || !bar || !SaysValueInWords(bar))
            return QVariant::fromValue(QHash<QString, QString>{});
        return QVariant::fromValue(QHash<QString, QString>{{QStringLiteral("valuetext"), ContentOf(bar)}});
    }
#endif

private:
    // Looked up on each call instead of being stored, because the interface can be asked while the
    // control is going; the null result is what the fallbacks above are for.
    TTrackBar* Bar() const { return dynamic_cast<TTrackBar*>(ControlOf(widget())); }
};

} // namespace

// Qt calls this with the object's class name and then those of its base classes, most derived
// first. Null for a name passes the question on, so a class with a Qt interface of its own is
// settled before "QWidget" is reached.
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

} // namespace platform::accessibility
