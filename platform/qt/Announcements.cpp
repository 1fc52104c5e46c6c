// How a message reaches the screen reader without moving the focus: an
// announcement event where Qt has them (6.8 on), else a notification that
// shows in a status bar, which Orca speaks as it appears.
#include "platform/qt/Announcements.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace platform::accessibility {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
namespace {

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

} // namespace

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

} // namespace platform::accessibility
