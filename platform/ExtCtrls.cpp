// What pictures and the timer do alike on every backend: a picture's size
// and painting, and the timer's pacing. The showing and the timeout are the
// backend's.
#include "platform/ExtCtrls.h"

#include <algorithm>
#include <cmath>

// ---- TImage ----------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 105, 105);
    picture_.OnChange = [this] { PictureChanged(); };
}

TImage::~TImage()
{
    picture_.OnChange = nullptr;
}

TCanvas* TImage::Canvas()
{
    TBitmap* bitmap = picture_.Bitmap(width_, height_);
    if (!bitmap->OnChange)
        bitmap->OnChange = [this](const TRect& changed) { CanvasChanged(changed); };
    return bitmap->Canvas();
}

void TImage::Paint(platform::Surface& surface)
{
    if (const TGraphic* g = picture_.Graphic())
        g->Draw(surface, TRect(0, 0, g->Width(), g->Height()));
}

void TImage::PictureChanged()
{
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(left_, top_, picture_.Width(), picture_.Height());
    Invalidate();
}

void TImage::SetAutoSize(bool value)
{
    autoSize_ = value;
    if (autoSize_)
        PictureChanged();
}

// ---- TShape ----------------------------------------------------------------

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 65, 65);
}

// ---- TTimer ----------------------------------------------------------------

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), native_(MakeNative(*this))
{
    SetEnabled(true);
}

TTimer::~TTimer()
{
    StopTimeout();
}

double TTimer::EffectivePeriodMs() const
{
    return std::max<double>(interval_, TimerResolutionMs);
}

void TTimer::SetEnabled(bool value)
{
    enabled_ = value;
    StopTimeout();
    scheduled_ = false;
    if (enabled_ && interval_ > 0) {
        nextDue_ = NowMs();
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
    const double now = NowMs();
    nextDue_ = std::max(nextDue_ + EffectivePeriodMs(), now);
    scheduled_ = true;
    StartTimeout(std::ceil(nextDue_ - now));
}

void TTimer::Tick()
{
    scheduled_ = false;
    if (!enabled_)
        return;
    DoNotify(OnTimer, this);
    // The step has drawn all it will: what it changed is shown together.
    FlushCanvasChanges();
    TickDone();
    // The handler may have stopped the timer, or stopped and started it again.
    if (enabled_ && !scheduled_)
        Schedule();
}
