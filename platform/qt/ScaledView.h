// A form drawn inside the surround at a scale of its own.
//
// Qt fixes its scale factor when the program starts, and Qt 6.4's xcb
// platform paints no child widget at a factor below one device pixel per
// logical pixel. Where the screen asks for another scale (a smaller monitor
// than the forms, a resolution or density changed while the program runs),
// the form is embedded in a graphics view inside the surround: the view
// scales its painting and maps the pointer back, and keyboard focus goes
// through it as through a plain child.
#pragma once

class QColor;
class QObject;
class QPointF;
class QWidget;

namespace platform {

// Shows `form` inside `surround` with its top-left at `at` (the surround's
// logical pixels, fractional) at `scale`; where scale is 1 and `at` is
// whole, it is a plain child again at that place. `background` fills the
// view's edge beside the form.
void PlaceInSurround(QWidget* surround, QWidget* form, QPointF at, double scale, const QColor& background);

// The form shown through `child` of a surround where `child` is one of
// these views, else `child` itself.
QObject* ShownThrough(QObject* child);

// The native window that shows `widget`: its own, or the surround's where
// it is embedded in a view.
QWidget* ShowingWindow(QWidget* widget);

} // namespace platform
