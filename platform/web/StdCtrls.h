// Labels and buttons in the browser: a label is text in an element of its
// own, auto-sized by measuring it in its font; a button is a real button.
#pragma once

#include "platform/Controls.h"

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    void Loaded() override;

protected:
    TElementKind ElementKind() const override { return TElementKind::Text; }
    void ElementCreated() override;
    void TextChanged() override;
    void FontChanged() override;
    void ColorChanged() override;

private:
    void AdjustBounds();
    void ApplyBackground();
    bool autoSize_ = true;
    bool transparent_ = false;
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    void PageEvent(int kind, int x, int y) override;

protected:
    TElementKind ElementKind() const override { return TElementKind::Button; }
    void ElementCreated() override;
    void TextChanged() override;
};
