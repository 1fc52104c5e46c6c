// The desktop's part of pictures, shapes and the timer: the parent paints
// pictures and shapes; the timer's timeout is a precise single-shot QTimer.
#include "platform/ExtCtrls.h"

#include "platform/qt/Controls.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

// ---- TImage ----------------------------------------------------------------

void TImage::CanvasChanged(const TRect& changed)
{
    if (Parent() && Visible())
        InvalidateRect(*Parent(), ToQRect(changed).translated(left_, top_) & ToQRect(BoundsRect()));
}

void TImage::Invalidate() { TGraphicControl::Invalidate(); }

void TImage::BoundsChanged(const TRect& old) { TGraphicControl::BoundsChanged(old); }

// ---- TShape ----------------------------------------------------------------

void TShape::Invalidate() { TGraphicControl::Invalidate(); }

void TShape::Paint(platform::Surface& surface)
{
    QPainter& painter = surface.painter;
    if (BrushStyle == bsSolid)
        painter.fillRect(QRect(0, 0, width_, height_), ToQColor(Brush.Color));
    // The outline lies on the rectangle's edge pixels, inside it. Filled as
    // four thin rectangles: a clipped outline drawn as lines costs many
    // times more, and the band is repainted under the moving boat.
    if (Pen.Style != psClear) {
        const QColor pen = ToQColor(Pen.Color);
        for (int i = 0; i < Pen.Width && 2 * i < width_ && 2 * i < height_; ++i) {
            const int w = width_ - 2 * i, h = height_ - 2 * i;
            painter.fillRect(QRect(i, i, w, 1), pen);
            painter.fillRect(QRect(i, i + h - 1, w, 1), pen);
            painter.fillRect(QRect(i, i, 1, h), pen);
            painter.fillRect(QRect(i + w - 1, i, 1, h), pen);
        }
    }
}

// ---- TTimer ----------------------------------------------------------------

struct TTimer::Native {
    QTimer timer;
};

TTimer::Native* TTimer::MakeNative(TTimer& owner)
{
    auto* native = new Native;
    native->timer.setSingleShot(true);
    native->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&native->timer, &QTimer::timeout, &native->timer, [&owner] { owner.Tick(); });
    return native;
}

void TTimer::NativeDeleter::operator()(Native* native) const
{
    delete native;
}

double TTimer::NowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void TTimer::StartTimeout(double ms) { native_->timer.start(static_cast<int>(ms)); }

void TTimer::StopTimeout() { native_->timer.stop(); }

// The desktop's tests follow the ticks through the event loop.
void TTimer::TickDone() {}
