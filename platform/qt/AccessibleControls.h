// What a screen reader sees of the layer's controls. Qt knows only widgets,
// so a windowless control (a label, a picture) gets an interface of its
// own, shown as a child of the window that paints it; a window lists its
// windowed and windowless controls; a slider reads its value in the
// program's words. The announcements and the events live elsewhere; they
// reach the controls' interfaces through what is declared here.
#pragma once

#include "platform/AccessibleWords.h"
#include "platform/ComCtrls.h"
#include "platform/Controls.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QString>

namespace platform::accessibility {

inline QString Q(const String& s)
{
    return QString::fromStdString(s);
}

// The control behind one of our widgets, or null (a foreign widget, or a
// control that is going).
TWinControl* ControlOf(QObject* object);

// What is read as the control's content: the program's words for it, else
// a slider's position or the caption.
QString ContentOf(const TControl* control);

// Whether Qt's bridge passes a control's own object attributes to AT-SPI
// (6.8 on). A slider's value in the program's words then goes as its
// "valuetext", which screen readers read as the value (Orca 48 reads no
// other value text from Qt: its bridge gives none); before, it goes as the
// slider's description, said after the bare number.
constexpr bool ValueTextAttribute = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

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
    QString text(int start, int end) const override;
    int characterCount() const override { return static_cast<int>(Content().size()); }
    // Every character stands where the whole object does: a review of the
    // window's lines places the text by these rectangles.
    QRect characterRect(int) const override { return Bounds(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override;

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
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Pressing: what a click does, for a control that can be clicked.
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The text of a label.
    QString Content() const override { return ContentOf(control_); }

private:
    QWidget* Host() const;
    TGraphicControl* control_;
};

// The interface of a windowless control, made on the first question.
GraphicAccessible* InterfaceFor(TGraphicControl* control);

// Lets a windowless control's interface go with the control.
void ForgetInterface(TControl* control);

// Asked by Qt for every object it shows; ours are the widgets with a
// control behind them. Buttons keep Qt's own interface.
QAccessibleInterface* Factory(const QString& key, QObject* object);

} // namespace platform::accessibility
