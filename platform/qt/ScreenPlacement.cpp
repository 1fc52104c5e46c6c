#include "platform/qt/ScreenPlacement.h"

#include "platform/qt/ScreenScaling.h"

#include <QColor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace platform {

namespace {

// Where a top-level widget's top-left lies in the X server's pixels: Qt
// keeps each screen's origin unscaled and scales what lies beyond it.
QPointF NativeTopLeft(const QWidget* window)
{
    const QScreen* screen = window->screen();
    const QPoint at = window->geometry().topLeft();
    if (!screen)
        return at;
    const QPoint origin = screen->geometry().topLeft();
    return QPointF(origin) + QPointF(at - origin) * window->devicePixelRatioF();
}

// Floor division, so that a form larger than its monitor is centred too.
int HalfOf(int n)
{
    return n >= 0 ? n / 2 : -((1 - n) / 2);
}

} // namespace

MonitorPlace PlaceOnMonitor(QWidget* window, bool withMirrors)
{
    MonitorPlace place;
    place.outputs = x11::CurrentProgramOutputs();
    if (place.outputs)
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->name() == QString::fromStdString(place.outputs->monitor.name))
                place.screen = screen;
    if (!place.screen)
        place.screen = ProgramScreen();
    if (!place.screen)
        place.screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!place.screen)
        return place;
    place.geometry = place.screen->geometry();
    if (place.outputs && withMirrors) {
        // Every monitor that shows the program's (a mirror of another size)
        // is covered, each to its last pixel.
        const double ratio = place.screen->devicePixelRatio();
        const x11::Monitor& cover = place.outputs->cover;
        const x11::Monitor& monitor = place.outputs->monitor;
        place.geometry = QRect(place.geometry.topLeft()
                                   + QPoint(int(std::floor((cover.x - monitor.x) / ratio)),
                                            int(std::floor((cover.y - monitor.y) / ratio))),
                               QSize(int(std::ceil(cover.width / ratio)), int(std::ceil(cover.height / ratio))));
    }
    return place;
}

void CoverMonitors(QWidget* window, const QColor& colour)
{
    const std::optional<x11::ProgramOutputs> outputs = x11::CurrentProgramOutputs();
    x11::Area cover;
    if (outputs && window->isVisible() && outputs->shown.size() > 1)
        cover = {outputs->cover.x, outputs->cover.y, outputs->cover.width, outputs->cover.height};
    x11::FillBeyond(window, cover, colour);
}

void TellMirrors(QWidget* window)
{
    if (const auto outputs = x11::CurrentProgramOutputs(); outputs && outputs->shown.size() > 1)
        x11::FullScreenOn(window, *outputs);
}

HostedPlace PlaceHostedForm(QWidget* surround, QSize size)
{
    const std::optional<x11::ProgramOutputs> outputs = x11::CurrentProgramOutputs();
    const double ratio = surround->devicePixelRatioF();
    // The monitor in the surround's device pixels; the surround itself
    // where the window system tells of none.
    QRectF monitor(QPointF(0, 0), QSizeF(surround->size()) * ratio);
    double scale = 1;
    if (outputs && surround->isWindow() && !surround->graphicsProxyWidget()) {
        const QPointF origin = NativeTopLeft(surround);
        const x11::Monitor& m = outputs->monitor;
        monitor = QRectF(m.x - origin.x(), m.y - origin.y(), m.width, m.height);
        scale = HostedFormScale(ratio, m.width, m.height, size.width(), size.height());
    }
    return CentreOnMonitor(monitor, size, ratio, scale);
}

HostedPlace CentreOnMonitor(QRectF monitor, QSize size, double ratio, double scale)
{
    // The remainder is split as at one pixel per pixel: the left and top
    // get the smaller half.
    const double perPixel = ratio * scale;
    const int left = int(std::lround(monitor.left()))
                     + HalfOf(int(std::lround(monitor.width())) - int(std::lround(size.width() * perPixel)));
    const int top = int(std::lround(monitor.top()))
                    + HalfOf(int(std::lround(monitor.height())) - int(std::lround(size.height() * perPixel)));
    // A plain child takes whole logical pixels, which between whole factors
    // (1.75 at 168 dpi) rarely fall on the device pixel of the centre: the
    // form is then drawn through the view at its own scale, shifted there.
    const QPoint whole(int(std::lround(left / ratio)), int(std::lround(top / ratio)));
    if (scale == 1 && std::abs(whole.x() * ratio - left) < 1e-6 && std::abs(whole.y() * ratio - top) < 1e-6)
        return {whole, QPointF(whole), 1};
    return {QPoint(0, 0), QPointF(left / ratio, top / ratio), scale};
}

} // namespace platform
