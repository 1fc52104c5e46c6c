// What the screen reader is told of the controls' changes, and how often:
// a label's changing text at most once a second, a slider's bare value
// left out where its words are said, a focused slider's description change
// held back. Every event Qt sends passes the filter here first.
#include "platform/qt/AccessibleEvents.h"
#include "platform/qt/Controls.h"

#include "platform/qt/AccessibleControls.h"
#include "platform/qt/Announcements.h"
#include "platform/qt/HeldDescriptions.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform::accessibility {

namespace {

// The least time between two reports of a label's changing text. A run
// changes the velocity's text on nearly every frame; each change is three
// events, which a screen reader queues and then drops unpresented (Orca
// presents no label's text change), and under them it falls behind: it
// then skips the focus moves queued with them, Pauza's after Start among
// them. One report a second keeps the text current on the bus.
constexpr int ReportGapMs = 1000;

} // namespace

// Tells of a label's text when it differs from what was told last, at most
// once in ReportGapMs with the latest text told at the end of the gap, or
// again at once when asked to (a pause, the end of a run).
void ReportText(TControl* control, bool again)
{
    auto* graphic = dynamic_cast<TGraphicControl*>(control);
    if (!graphic || AccessibleRoleOf(graphic) != arStaticText || !QAccessible::isActive())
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

namespace {

// A slider the keyboard moves says its value in the program's words; the
// bare number Qt would send as well is left out, as it would only be cut
// off by the words.
bool SaysItsValue(QObject* object)
{
    TWinControl* control = ControlOf(object);
    return control && SaysValueInWords(control) && WidgetOf(control) && WidgetOf(control)->hasFocus();
}

// Sees every accessibility event before Qt's bridge does.
void Filter(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::ValueChanged && SaysItsValue(event->object()))
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&Filter);
    if (event->type() == QAccessible::Focus)
        TellHeldDescriptions(event->object());
}

class Observer final : public AccessibilityObserver {
public:
    void CaptionChanged(TControl* control) override { ReportText(control, false); }
    void ValueChanged(TControl* control) override
    {
        auto* windowed = dynamic_cast<TWinControl*>(control);
        if (!windowed || !WidgetOf(windowed))
            return;
        QWidget* widget = WidgetOf(windowed);
        // Where the words are the value text, Qt's own value event tells
        // of the change; where they are the description, its change must be
        // told too.
        if (!SaysItsValue(widget)) {
            if (!ValueTextAttribute)
                TellDescription(widget);
            return;
        }
        if (!ValueTextAttribute)
            HoldDescription(widget);
        Say(widget->window(), ContentOf(control));
    }
    void StateChanged(TControl* control) override
    {
        auto* graphic = dynamic_cast<TGraphicControl*>(control);
        if (!graphic || AccessibleRoleOf(graphic) == arNone || !QAccessible::isActive())
            return;
        QAccessible::State changed;
        changed.invisible = true;
        changed.disabled = true;
        QAccessibleStateChangeEvent event(InterfaceFor(graphic), changed);
        QAccessible::updateAccessibility(&event);
    }
    void ControlDestroyed(TControl* control) override { ForgetInterface(control); }
};

} // namespace

void InstallEventRoute()
{
    QAccessible::installUpdateHandler(&Filter);
    // Never freed, like the table of the windowless controls.
    SetAccessibilityObserver(new Observer);
}

} // namespace platform::accessibility
