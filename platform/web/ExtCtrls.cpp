#include "platform/ExtCtrls.h"

#include "platform/Metafile.h"
#include "platform/web/Graphics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <emscripten/emscripten.h>

// ---- TImage ----------------------------------------------------------------

namespace {

// Every picture control, for playing vector pictures again when the
// page's scale changes.
std::set<TImage*>& liveImages()
{
    static std::set<TImage*> images;
    return images;
}

} // namespace

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 105, 105);
    picture_.OnChange = [this] { PictureChanged(); };
    liveImages().insert(this);
}

TImage::~TImage()
{
    liveImages().erase(this);
    picture_.OnChange = nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE void kv_rescaled()
{
    for (TImage* image : liveImages())
        if (dynamic_cast<const TMetafile*>(image->Picture()->Graphic()))
            image->Invalidate();
}

TCanvas* TImage::Canvas()
{
    TBitmap* bitmap = picture_.Bitmap(width_, height_);
    if (!bitmap->OnChange)
        bitmap->OnChange = [this](const TRect& changed) { Show(changed); };
    return bitmap->Canvas();
}

void TImage::Invalidate() { Show(TRect(0, 0, width_, height_)); }

void TImage::Show(const TRect& area)
{
    // The element shows the picture at its own size from the top-left
    // corner; the rest of the control stays transparent, as the parent's
    // surface shows through there on the desktop.
    if (!native_->element)
        return;
    shownWidth_ = width_;
    shownHeight_ = height_;
    const TGraphic* g = picture_.Graphic();
    const bool wasCanvas = shownCanvas_;
    shownCanvas_ = false;
    if (!g) {
        shown_.Resize(0, 0, 0);
        web::ShowOnCanvas(native_->element, shown_, area);
        return;
    }
    // A persistent canvas of the control's size: a step clears the strip
    // and draws nearly the same arrows again, so only the pixels that
    // differ from what the page shows go to it. shown_ is that copy.
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(g); bitmap && bitmap->Width() == width_ && bitmap->Height() == height_) {
        shownCanvas_ = true;
        const PixelBuffer& now = PixelsOf(*bitmap);
        if (!wasCanvas || shown_.width != now.width || shown_.height != now.height) {
            shown_ = now;
            web::ShowOnCanvas(native_->element, shown_, TRect(0, 0, now.width, now.height));
            return;
        }
        const TRect r(std::max(0, area.Left), std::max(0, area.Top), std::min(now.width, area.Right),
                      std::min(now.height, area.Bottom));
        TRect changed(r.Right, r.Bottom, r.Left, r.Top);
        for (int y = r.Top; y < r.Bottom; ++y) {
            const std::uint32_t* a = now.Row(y);
            std::uint32_t* b = shown_.Row(y);
            int x = r.Left;
            while (x < r.Right && a[x] == b[x])
                ++x;
            // (An area wholly beyond the canvas leaves r empty: x >= r.Right.)
            if (x >= r.Right)
                continue;
            int end = r.Right;
            while (a[end - 1] == b[end - 1])
                --end;
            std::copy(a + x, a + end, b + x);
            changed = TRect(std::min(changed.Left, x), std::min(changed.Top, y), std::max(changed.Right, end),
                            std::max(changed.Bottom, y + 1));
        }
        if (changed.Left < changed.Right)
            web::ShowOnCanvas(native_->element, shown_, changed);
        return;
    }
    // A vector picture is played at the device's pixels, the whole control.
    if (const auto* metafile = dynamic_cast<const TMetafile*>(g)) {
        const double k = web::DeviceScale();
        if (k > 0 && k != 1) {
            const auto device = [k](int v) { return std::max(1, int(std::lround(v * k))); };
            shown_.Resize(device(width_), device(height_), 0);
            const PixelBuffer drawing = RenderMetafile(*metafile, device(g->Width()), device(g->Height()));
            for (int y = 0; y < std::min(drawing.height, shown_.height); ++y)
                std::copy_n(drawing.Row(y), std::min(drawing.width, shown_.width), shown_.Row(y));
            web::ShowOnCanvas(native_->element, shown_, TRect(0, 0, shown_.width, shown_.height), width_, height_);
            return;
        }
    }
    if (shown_.width != width_ || shown_.height != height_)
        shown_.Resize(width_, height_, 0);
    std::fill(shown_.pixels.begin(), shown_.pixels.end(), 0u);
    platform::Surface surface(shown_);
    g->Draw(surface, TRect(0, 0, g->Width(), g->Height()));
    web::ShowOnCanvas(native_->element, shown_, area);
}

// ---- TShape ----------------------------------------------------------------

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 65, 65); }

void TShape::Invalidate()
{
    if (!native_->element)
        return;
    web::SetBackground(native_->element, BrushStyle == bsClear ? String() : ToCss(Brush.Color));
    web::SetBorder(native_->element, Pen.Style == psClear ? String("none")
                                                  : std::to_string(std::max(1, Pen.Width)) + "px solid " + ToCss(Pen.Color));
}

// ---- TTimer ----------------------------------------------------------------

namespace {

std::map<int, TTimer*>& liveTimers()
{
    static std::map<int, TTimer*> timers;
    return timers;
}

int nextTimerId = 1;

} // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), id_(nextTimerId++) { liveTimers()[id_] = this; }

TTimer::~TTimer()
{
    web::StopTimeout(id_);
    liveTimers().erase(id_);
}

double TTimer::EffectivePeriodMs() const { return std::max<double>(interval_, TimerResolutionMs); }

void TTimer::SetEnabled(bool value)
{
    enabled_ = value;
    web::StopTimeout(id_);
    scheduled_ = false;
    // Stored properties are all read before the first tick is scheduled.
    if (enabled_ && interval_ > 0 && !Loading()) {
        nextDue_ = web::Now();
        Schedule();
    }
}

void TTimer::SetInterval(unsigned value)
{
    interval_ = value;
    SetEnabled(enabled_);
}

void TTimer::Loaded()
{
    TComponent::Loaded();
    SetEnabled(enabled_);
}

void TTimer::Schedule()
{
    // Ticks are due at whole multiples of the period from the start, never
    // earlier; a late tick is not made up by a burst.
    const double now = web::Now();
    nextDue_ = std::max(nextDue_ + EffectivePeriodMs(), now);
    scheduled_ = true;
    web::StartTimeout(id_, std::ceil(nextDue_ - now));
}

void TTimer::Fired(int id)
{
    const auto it = liveTimers().find(id);
    if (it != liveTimers().end())
        it->second->Tick();
}

void TTimer::Tick()
{
    scheduled_ = false;
    if (!enabled_)
        return;
    DoNotify(OnTimer, this);
    FlushCanvasChanges();
    web::TickDone();
    // The handler may have stopped the timer, or stopped and started it again.
    if (enabled_ && !scheduled_)
        Schedule();
}

extern "C" EMSCRIPTEN_KEEPALIVE void kv_timer(int id) { TTimer::Fired(id); }
