// Pictures, shapes and the timer: TImage and TShape are windowless and
// painted by their parent (Qt would give each a widget); TTimer is a
// QTimer held to the system timer's resolution.
// Included by platform/ExtCtrls.h, after what every backend shares.
#pragma once

#include "platform/Controls.h"
#include "platform/Picture.h"

#include <QElapsedTimer>
#include <QTimer>

// Shows a picture at its own size from the top-left corner. Its Canvas is
// a bitmap of the control's size, made on first use, that keeps whatever is
// drawn on it; each drawing repaints only the rectangle it changed.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);

    TPicture* Picture() { return &picture_; }
    TCanvas* Canvas();
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

    void Paint(QPainter& painter) override;
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

private:
    void PictureChanged();
    TPicture picture_;
    bool autoSize_ = false;
};

// A filled rectangle with a 1-pixel outline, as the water band needs.
class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);
    TPen Pen;
    TBrush Brush;
    TBrushStyle BrushStyle = bsSolid;
    void Paint(QPainter& painter) override;
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
};

// The system timer ticks at most 64 times a second, whatever smaller
// interval is asked for; the animation's designed pace depends on it.
constexpr double TimerResolutionMs = 1000.0 / 64.0;

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned value);
    TNotifyEvent OnTimer;

    // The period the ticks actually come at.
    double EffectivePeriodMs() const;

    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

private:
    void Schedule();
    void Tick();
    QTimer timer_;
    QElapsedTimer clock_;
    double nextDue_ = 0.0;
    bool enabled_ = true;
    unsigned interval_ = 1000;
};
