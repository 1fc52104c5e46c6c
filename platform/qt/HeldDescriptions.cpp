// Descriptions whose change is told to the screen reader later than it is
// made: a focused slider's, and one the program sets for when the focus
// comes back to its control. Orca 43 fails on a description change of the
// object it presents, so such a change waits for the focus to move.
#include "platform/qt/HeldDescriptions.h"
#include "platform/qt/Controls.h"

#include "platform/Accessibility.h"
#include "platform/qt/AccessibleControls.h"

#include <QAccessible>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::accessibility {

namespace {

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

} // namespace

void TellDescription(QWidget* widget)
{
    QAccessibleEvent described(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

void HoldDescription(QWidget* widget)
{
    auto& untold = UntoldDescriptions();
    if (std::find(untold.begin(), untold.end(), widget) == untold.end())
        untold.emplace_back(widget);
}

void TellHeldDescriptions(QObject* focused)
{
    if (UntoldDescriptions().empty())
        return;
    // Copied out first: telling runs the event filter again.
    std::vector<QPointer<QWidget>> told;
    auto& untold = UntoldDescriptions();
    std::erase_if(untold, [&](const QPointer<QWidget>& widget) {
        if (widget == focused)
            return false;
        told.push_back(widget);
        return true;
    });
    for (const QPointer<QWidget>& widget : told)
        if (widget)
            TellDescription(widget);
}

namespace {

// A description waiting for the focus to leave its control's widget.
class DescriptionOnReturn final : public QObject {
public:
    DescriptionOnReturn(TWinControl* control, String description)
        : QObject(WidgetOf(control)), control_(control), description_(std::move(description))
    {
        WidgetOf(control)->installEventFilter(this);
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

} // namespace platform::accessibility

namespace platform {

using accessibility::DescriptionOnReturn;
using accessibility::InterfaceFor;
using accessibility::Q;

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
        if (QWidget* widget = WidgetOf(windowed))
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
    QWidget* widget = WidgetOf(control);
    if (!widget || !widget->hasFocus()) {
        SetDescription(control, description);
        return;
    }
    DescriptionOnReturn::Drop(control);
    DescriptionOnReturn::Waiting()[control] = new DescriptionOnReturn(control, description);
}

} // namespace platform
