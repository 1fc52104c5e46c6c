// THoverImage: a windowed picture that reports the pointer entering and
// leaving it and left-button releases on it.
#pragma once

#include "platform/Vcl.h"

class THoverImage : public TCustomControl {
private:
    TNotifyEvent FOnClick;
    TNotifyEvent FOnMouseEnter;
    TNotifyEvent FOnMouseLeave;
    bool FAutoSize = false;
    TPicture* FPicture = nullptr;
    bool mouseOutside = true;

public:
    explicit THoverImage(TComponent* Owner);
    ~THoverImage() override;

    // Published properties.
    const TNotifyEvent& OnClick() const { return FOnClick; }
    const TNotifyEvent& OnMouseEnter() const { return FOnMouseEnter; }
    const TNotifyEvent& OnMouseLeave() const { return FOnMouseLeave; }
    void SetOnClick(TNotifyEvent e) { FOnClick = std::move(e); }
    void SetOnMouseEnter(TNotifyEvent e) { FOnMouseEnter = std::move(e); }
    void SetOnMouseLeave(TNotifyEvent e) { FOnMouseLeave = std::move(e); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) override;
    TPicture* Picture() const { return FPicture; }
    void SetPicture(TPicture* Value);

    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

protected:
    void WndProc(TMessage& Message) override;
    void Paint() override;

private:
    void SizeToPicture();
};

namespace Hoverimage {
// Puts the control on the designer's "Additional" palette page.
void Register();
} // namespace Hoverimage
