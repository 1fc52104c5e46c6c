// Labels and buttons: TLabel is windowless, painted by its parent with its
// own auto-sizing (QLabel is a widget); TButton wraps QPushButton.
#pragma once

#include "platform/Controls.h"

class QPushButton;

// A caption painted on its parent's surface. With AutoSize it takes the
// size of its text; unless Transparent it first fills its rectangle with
// its colour (the parent's, by default).
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    void Paint(QPainter& painter) override;
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    void Loaded() override;

protected:
    void TextChanged() override;
    void FontChanged() override;

private:
    void AdjustBounds();
    bool autoSize_ = true;
    bool transparent_ = false;
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    bool WidgetEvent(QEvent* event, const std::function<bool()>& base) override;

protected:
    void TextChanged() override;

private:
    QPushButton* button() const;
};
