#include "platform/ExtCtrls.h"

#include "platform/web/Controls.h"

#include "platform/Metafile.h"
#include "platform/web/Graphics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <emscripten/emscripten.h>

// ---- TImage ----------------------------------------------------------------

extern "C" EMSCRIPTEN_KEEPALIVE void kv_rescaled()
{
    ForEachShownControl([](TControl* control) {
        if (auto* image = dynamic_cast<TImage*>(control); image && dynamic_cast<const TMetafile*>(image->Picture()->Graphic()))
            image->Invalidate();
    });
    ShowChangedPictures();
}

namespace {

// Shows `area` of the picture on the image's canvas element.
void ShowPicture(TImage& image, const TRect& area);

void ShowLater(TImage& image, const TRect& area)
{
    ShowPictureLater(image, area, [](TControl& control, const TRect& changed) { ShowPicture(static_cast<TImage&>(control), changed); });
}

} // namespace

void TImage::CanvasChanged(const TRect& changed) { ShowLater(*this, changed); }

void TImage::Invalidate() { ShowLater(*this, TRect(0, 0, width_, height_)); }

// A move changes nothing on the canvas: the element moves.
void TImage::BoundsChanged(const TRect& /*old*/)
{
    if (width_ != native_->shownWidth || height_ != native_->shownHeight)
        Invalidate();
}

namespace {

void ShowPicture(TImage& image, const TRect& area)
{
    // The element shows the picture at its own size from the top-left
    // corner; the rest of the control stays transparent, as the parent's
    // surface shows through there on the desktop.
    TControl::Native& n = *image.NativePart();
    if (!n.element)
        return;
    n.shownWidth = image.Width();
    n.shownHeight = image.Height();
    const TGraphic* g = image.Picture()->Graphic();
    const bool wasCanvas = n.shownCanvas;
    n.shownCanvas = false;
    if (!g) {
        n.pixels.Resize(0, 0, 0);
        web::ShowOnCanvas(n.element, n.pixels, area);
        return;
    }
    // A persistent canvas of the control's size: a step clears the strip
    // and draws nearly the same arrows again, so only the pixels that
    // differ from what the page shows go to it. n.pixels is that copy.
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(g); bitmap && bitmap->Width() == image.Width() && bitmap->Height() == image.Height()) {
        n.shownCanvas = true;
        const PixelBuffer& now = PixelsOf(*bitmap);
        if (!wasCanvas || n.pixels.width != now.width || n.pixels.height != now.height) {
            n.pixels = now;
            web::ShowOnCanvas(n.element, n.pixels, TRect(0, 0, now.width, now.height));
            return;
        }
        const TRect r(std::max(0, area.Left), std::max(0, area.Top), std::min(now.width, area.Right),
                      std::min(now.height, area.Bottom));
        TRect changed(r.Right, r.Bottom, r.Left, r.Top);
        for (int y = r.Top; y < r.Bottom; ++y) {
            const std::uint32_t* a = now.Row(y);
            std::uint32_t* b = n.pixels.Row(y);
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
            web::ShowOnCanvas(n.element, n.pixels, changed);
        return;
    }
    // A vector picture is played at the device's pixels, the whole control.
    if (const auto* metafile = dynamic_cast<const TMetafile*>(g)) {
        const double k = web::DeviceScale();
        if (k > 0 && k != 1) {
            const auto device = [k](int v) { return std::max(1, int(std::lround(v * k))); };
            n.pixels.Resize(device(image.Width()), device(image.Height()), 0);
            const PixelBuffer drawing = RenderMetafile(*metafile, device(g->Width()), device(g->Height()));
            for (int y = 0; y < std::min(drawing.height, n.pixels.height); ++y)
                std::copy_n(drawing.Row(y), std::min(drawing.width, n.pixels.width), n.pixels.Row(y));
            web::ShowOnCanvas(n.element, n.pixels, TRect(0, 0, n.pixels.width, n.pixels.height), image.Width(), image.Height());
            return;
        }
    }
    if (n.pixels.width != image.Width() || n.pixels.height != image.Height())
        n.pixels.Resize(image.Width(), image.Height(), 0);
    std::fill(n.pixels.pixels.begin(), n.pixels.pixels.end(), 0u);
    platform::Surface surface(n.pixels);
    image.Paint(surface);
    web::ShowOnCanvas(n.element, n.pixels, area);
}

} // namespace

// ---- TShape ----------------------------------------------------------------

// The page draws the element's background and border.
void TShape::Paint(platform::Surface& /*surface*/) {}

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

// The live timers by the page timeout's id: a timeout of a timer that is
// gone finds nothing.
std::map<int, TTimer::Native*>& liveTimers()
{
    static std::map<int, TTimer::Native*> timers;
    return timers;
}

int nextTimerId = 1;

} // namespace

struct TTimer::Native {
    int id = 0;
    std::function<void()> tick;
};

TTimer::Native* TTimer::MakeNative(TTimer& owner)
{
    auto* native = new Native{nextTimerId++, [&owner] { owner.Tick(); }};
    liveTimers()[native->id] = native;
    return native;
}

void TTimer::NativeDeleter::operator()(Native* native) const
{
    liveTimers().erase(native->id);
    delete native;
}

double TTimer::NowMs() { return web::Now(); }

void TTimer::StartTimeout(double ms) { web::StartTimeout(native_->id, ms); }

void TTimer::StopTimeout() { web::StopTimeout(native_->id); }

void TTimer::TickDone()
{
    ShowChangedPictures();
    web::TickDone();
}

extern "C" EMSCRIPTEN_KEEPALIVE void kv_timer(int id)
{
    const auto it = liveTimers().find(id);
    if (it != liveTimers().end())
        it->second->tick();
}
