#include "platform/ExtCtrls.h"

#include "platform/Application.h"
#include "platform/Raster.h"
#include "platform/Trace.h"
#include "platform/win32/Controls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

// ---- TImage ----------------------------------------------------------------

// Painted on the parent's pixels: only the rectangle of the picture that changed.
void TImage::CanvasChanged(const TRect& changed)
{
    if (!Parent() || !Visible())
        return;
    const TRect r(std::max(left_, left_ + changed.Left), std::max(top_, top_ + changed.Top),
                  std::min(left_ + width_, left_ + changed.Right), std::min(top_ + height_, top_ + changed.Bottom));
    if (r.Left < r.Right && r.Top < r.Bottom)
        Parent()->InvalidateRect(r);
}

void TImage::Invalidate() { TGraphicControl::Invalidate(); }

void TImage::BoundsChanged(const TRect& old) { TGraphicControl::BoundsChanged(old); }

// ---- TShape ----------------------------------------------------------------

void TShape::Invalidate() { TGraphicControl::Invalidate(); }

void TShape::Paint(platform::Surface& surface)
{
    PixelBuffer& p = surface.pixels;
    if (BrushStyle == bsSolid)
        raster::FillRect(p, TRect(0, 0, width_, height_), ToPixel(Brush.Color));
    // The outline lies on the rectangle's edge pixels, inside it.
    if (Pen.Style != psClear) {
        const std::uint32_t pen = ToPixel(Pen.Color);
        for (int i = 0; i < Pen.Width && 2 * i < width_ && 2 * i < height_; ++i) {
            const int w = width_ - 2 * i, h = height_ - 2 * i;
            raster::FillRect(p, TRect(i, i, i + w, i + 1), pen);
            raster::FillRect(p, TRect(i, i + h - 1, i + w, i + h), pen);
            raster::FillRect(p, TRect(i, i, i + 1, i + h), pen);
            raster::FillRect(p, TRect(i + w - 1, i, i + w, i + h), pen);
        }
    }
}

// ---- TTimer ----------------------------------------------------------------

struct TTimer::Native {
    std::function<void()> tick;
    UINT_PTR id = 0;
};

namespace {

// The system's timers by their id: a timer that is gone finds nothing.
std::map<UINT_PTR, TTimer::Native*>& liveTimers()
{
    static std::map<UINT_PTR, TTimer::Native*> timers;
    return timers;
}

} // namespace

namespace {

void CALLBACK TimerFired(HWND, UINT, UINT_PTR id, DWORD)
{
    // One-shot: the system's timer repeats, so it goes at its first tick.
    KillTimer(nullptr, id);
    const auto it = liveTimers().find(id);
    if (it == liveTimers().end())
        return;
    TTimer::Native* native = it->second;
    liveTimers().erase(it);
    native->id = 0;
    native->tick();
}

} // namespace

TTimer::Native* TTimer::MakeNative(TTimer& owner) { return new Native{[&owner] { owner.Tick(); }, 0}; }

void TTimer::NativeDeleter::operator()(Native* native) const
{
    if (native->id) {
        KillTimer(nullptr, native->id);
        liveTimers().erase(native->id);
    }
    delete native;
}

double TTimer::NowMs()
{
    static const double perMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / perMs;
}

void TTimer::StartTimeout(double ms)
{
    StopTimeout();
    // The system's timer rounds up to its own resolution (about 15.6 ms), as
    // the design's pacing expects (TimerResolutionMs).
    const UINT delay = UINT(std::clamp(ms, double(USER_TIMER_MINIMUM), 1e9));
    native_->id = SetTimer(nullptr, 0, delay, &TimerFired);
    if (native_->id)
        liveTimers()[native_->id] = native_.get();
}

void TTimer::StopTimeout()
{
    if (!native_ || !native_->id)
        return;
    KillTimer(nullptr, native_->id);
    liveTimers().erase(native_->id);
    native_->id = 0;
}

// With KVARLET_TRACE_FILE set, each tick appends the state of the controls
// named in KVARLET_TRACE_NAMES (comma separated) to that file, in the
// layer's trace format: the tests follow the real program's runs with it,
// as the page's tests do with its tick callback.
void TTimer::TickDone()
{
    const char* file = std::getenv("KVARLET_TRACE_FILE");
    const char* list = std::getenv("KVARLET_TRACE_NAMES");
    if (!file || !list || !Application)
        return;
    std::vector<String> names(1);
    for (const char* c = list; *c; ++c)
        if (*c == ',')
            names.emplace_back();
        else
            names.back().push_back(*c);
    if (std::FILE* out = std::fopen(file, "ab")) {
        std::fprintf(out, "%s\n", platform::TraceOf(Application, names).c_str());
        std::fclose(out);
    }
}
