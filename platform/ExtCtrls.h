// Pictures, shapes and the timer. TImage and TShape are windowless (the
// desktop paints them on their parent, the browser shows each in an element
// of its own); TTimer ticks through the backend's one-shot timeout, held to
// the system timer's resolution and paced here, the same on every backend.
#pragma once

#include "platform/Controls.h"
#include "platform/Picture.h"

#include <memory>

enum TShapeType { stRectangle };
enum TBrushStyle { bsSolid, bsClear };

// Shows a picture at its own size from the top-left corner. Its Canvas is
// a bitmap of the control's size, made on first use, that keeps whatever is
// drawn on it; each drawing shows again only the rectangle it changed.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    TPicture* Picture() { return &picture_; }
    const TPicture* Picture() const { return &picture_; }
    TCanvas* Canvas();
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

    // Draws the picture at its own size.
    void Paint(platform::Surface& surface) override;
    void Invalidate() override; // backend
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

protected:
    TElementKind ElementKind() const override { return TElementKind::Canvas; }
    void ElementCreated() override { Invalidate(); }
    void BoundsChanged(const TRect& old) override; // backend

private:
    void PictureChanged();
    // The persistent canvas changed in `changed` (the bitmap's coordinates;
    // backend).
    void CanvasChanged(const TRect& changed);
    TPicture picture_;
    bool autoSize_ = false;
};

// A filled rectangle with an outline of its pen's width, as the water band needs.
class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);
    TPen Pen;
    TBrush Brush;
    TBrushStyle BrushStyle = bsSolid;
    void Paint(platform::Surface& surface) override; // backend
    void Invalidate() override;                      // backend
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

protected:
    void ElementCreated() override { Invalidate(); }
};

// The system timer ticks at most 64 times a second, whatever smaller
// interval is asked for; the animation's designed pace depends on it.
constexpr double TimerResolutionMs = 1000.0 / 64.0;

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned value);
    TNotifyEvent OnTimer;

    // The period the ticks actually come at.
    double EffectivePeriodMs() const;

    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

    // The backend's one-shot timeout.
    struct Native;

private:
    void Schedule();
    void Tick();

    // ---- backend: a monotonic clock and one one-shot timeout per timer ----
    // Its part of a new timer, whose timeout calls Tick().
    static Native* MakeNative(TTimer& timer);
    struct NativeDeleter {
        void operator()(Native* native) const;
    };
    // Milliseconds on a clock that never goes back.
    static double NowMs();
    // Calls Tick() once, after `ms` milliseconds (a timeout started before
    // is replaced); StopTimeout cancels it.
    void StartTimeout(double ms);
    void StopTimeout();
    // Tells whoever watches the program tick by tick that a tick has been
    // handled and its drawing shown.
    static void TickDone();

    std::unique_ptr<Native, NativeDeleter> native_;
    double nextDue_ = 0.0;
    bool enabled_ = true;
    bool scheduled_ = false;
    unsigned interval_ = 1000;
};
