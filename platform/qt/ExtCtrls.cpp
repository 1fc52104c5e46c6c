#include "platform/ExtCtrls.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// ---- TImage ----------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 105, 105);
    picture_.OnChange = [this] { PictureChanged(); };
}

TCanvas* TImage::Canvas()
{
    TBitmap* bitmap = picture_.Bitmap(width_, height_);
    if (!bitmap->OnChange) {
        bitmap->OnChange = [this](const TRect& changed) {
            if (Parent() && Visible())
                Parent()->InvalidateRect(ToQRect(changed).translated(left_, top_) & ToQRect(BoundsRect()));
        };
    }
    return bitmap->Canvas();
}

void TImage::Paint(QPainter& painter)
{
    if (const TGraphic* g = picture_.Graphic()) {
        platform::Surface surface(painter);
        g->Draw(surface, TRect(0, 0, g->Width(), g->Height()));
    }
}

// ---- TShape ----------------------------------------------------------------

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 65, 65);
}

void TShape::Paint(QPainter& painter)
{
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

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Tick(); });
    SetEnabled(true);
}

double TTimer::EffectivePeriodMs() const
{
    return std::max<double>(interval_, TimerResolutionMs);
}

void TTimer::SetEnabled(bool value)
{
    enabled_ = value;
    timer_.stop();
    if (enabled_ && interval_ > 0) {
        clock_.start();
        nextDue_ = 0.0;
        Schedule();
    }
}

void TTimer::SetInterval(unsigned value)
{
    interval_ = value;
    SetEnabled(enabled_);
}

void TTimer::Schedule()
{
    // Ticks are due at whole multiples of the period from the start, never
    // earlier; a late tick is not made up by a burst.
    const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    nextDue_ = std::max(nextDue_ + EffectivePeriodMs(), now);
    timer_.start(static_cast<int>(std::ceil(nextDue_ - now)));
}

void TTimer::Tick()
{
    if (!enabled_)
        return;
    DoNotify(OnTimer, this);
    // The step has drawn all it will: what it changed is repainted together.
    FlushCanvasChanges();
    if (enabled_ && !timer_.isActive())
        Schedule();
}
