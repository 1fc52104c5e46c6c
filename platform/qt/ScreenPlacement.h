// Where the program's windows go on the screen as it is now (RandR's
// monitors, asked again at each placement): the one window over the
// program's monitor and its mirrors, the forms hosted in it centred on that
// monitor at the scale it asks for.
#pragma once

#include "platform/qt/X11.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>

class QColor;
class QScreen;
class QWidget;

namespace platform {

// The screen a top-level window goes on and the geometry it is given there
// (logical pixels): the program's monitor (the primary, else the one with
// the pointer), covering every mirror of it where `withMirrors`.
struct MonitorPlace {
    QScreen* screen = nullptr;
    QRect geometry;
    std::optional<x11::ProgramOutputs> outputs; // none off X11
};
MonitorPlace PlaceOnMonitor(QWidget* window, bool withMirrors);

// What the full-screen window does not reach of the monitors that show
// the program (mirrors of another size) is filled with the colour.
void CoverMonitors(QWidget* window, const QColor& colour);

// Asks the window manager to cover every mirror (_NET_WM_FULLSCREEN_MONITORS),
// where there are mirrors; it takes the request only of a window it manages.
void TellMirrors(QWidget* window);

// A form of `size` logical pixels hosted in `surround`: its bounds (the
// surround's logical pixels, or its place in the view where drawn scaled),
// and where and at which scale it is shown (see PlaceInSurround).
struct HostedPlace {
    QPoint bounds;
    QPointF at;
    double scale = 1;
};
HostedPlace PlaceHostedForm(QWidget* surround, QSize size);

// The same on a monitor given in the surround's device pixels, where each
// logical pixel takes `ratio` of them and the form is drawn at `scale`:
// the form's top-left lands on the device pixel that splits the remainder
// as at one pixel per pixel.
HostedPlace CentreOnMonitor(QRectF monitor, QSize size, double ratio, double scale);

} // namespace platform
