// Pictures, shapes and the timer in the browser: TImage is a canvas
// element showing its picture or its persistent canvas, TShape a box with
// a border, TTimer a page timeout held to the system timer's resolution.
// Included by platform/ExtCtrls.h, after what every backend shares.
#pragma once

#include "platform/Controls.h"
#include "platform/Picture.h"

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    TPicture* Picture() { return &picture_; }
    TCanvas* Canvas();
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

    void Invalidate() override;
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

protected:
    TElementKind ElementKind() const override { return TElementKind::Canvas; }
    void ElementCreated() override { Invalidate(); }
    // A move changes nothing on the canvas: the element moves.
    void BoundsChanged(const TRect& /*old*/) override
    {
        if (width_ != shownWidth_ || height_ != shownHeight_)
            Invalidate();
    }

private:
    void PictureChanged();
    void Show(const TRect& area);
    TPicture picture_;
    bool autoSize_ = false;
    PixelBuffer shown_;
    int shownWidth_ = -1, shownHeight_ = -1;
    // shown_ holds the persistent canvas as the page shows it.
    bool shownCanvas_ = false;
};

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);
    TPen Pen;
    TBrush Brush;
    TBrushStyle BrushStyle = bsSolid;
    void Invalidate() override;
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

    double EffectivePeriodMs() const;

    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    void Loaded() override;
    // From the page: the timeout of this id ran out.
    static void Fired(int id);

private:
    void Schedule();
    void Tick();
    int id_;
    double nextDue_ = 0.0;
    bool enabled_ = true;
    bool scheduled_ = false;
    unsigned interval_ = 1000;
};
