// Labels and buttons. TLabel is windowless, with its own auto-sizing: the
// desktop paints it on its parent, the browser shows it as text in an
// element of its own. TButton is the backend's push button, pressed by the
// mouse and by Space and Enter when it has the focus.
#pragma once

#include "platform/Controls.h"

// A caption on its parent's surface. With AutoSize it takes the size of its
// text; unless Transparent it first fills its rectangle with its colour
// (the parent's, by default).
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    void Paint(platform::Surface& surface) override; // backend
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    void Loaded() override;

protected:
    TElementKind ElementKind() const override { return TElementKind::Text; }
    void ElementCreated() override { ShowLabel(); }
    void TextChanged() override;
    void FontChanged() override;
    void ColorChanged() override { ShowLabel(); }

private:
    void AdjustBounds();
    // Shows the caption, its colour and its background again (backend).
    void ShowLabel();
    bool autoSize_ = true;
    bool transparent_ = false;
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner); // backend: makes the button
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    bool HandleEvent(platform::NativeEvent& event) override; // backend

protected:
    TElementKind ElementKind() const override { return TElementKind::Button; }
    void ElementCreated() override { TextChanged(); }
    // Shows the new caption on the button (backend).
    void TextChanged() override;
};
