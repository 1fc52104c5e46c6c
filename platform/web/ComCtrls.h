// The slider in the browser: a range input, so keyboard, touch and screen
// readers work as they do with any page. OnChange fires on every change of
// Position, also one the program makes.
#pragma once

#include "platform/Controls.h"

class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int Frequency() const { return frequency_; }
    int PageSize() const { return pageSize_; }
    int LineSize() const { return lineSize_; }
    void SetMin(int v);
    void SetMax(int v);
    void SetPosition(int v);
    void SetFrequency(int v)
    {
        frequency_ = v;
        ApplyRange();
    }
    void SetPageSize(int v)
    {
        pageSize_ = v;
        ApplyRange();
    }
    void SetLineSize(int v) { lineSize_ = v; }

    TNotifyEvent OnChange;
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    void PageEvent(int kind, int x, int y) override;

protected:
    TElementKind ElementKind() const override { return TElementKind::Range; }
    void ElementCreated() override { ApplyRange(); }

private:
    void ApplyRange();
    int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1, pageSize_ = 2, lineSize_ = 1;
};
