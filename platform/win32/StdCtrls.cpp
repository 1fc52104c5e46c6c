#include "platform/StdCtrls.h"

#include "platform/Raster.h"
#include "platform/win32/Controls.h"
#include "platform/win32/Font.h"

#include <cmath>
#include <cstring>

void TLabel::ShowLabel() { Invalidate(); }

void TLabel::Paint(platform::Surface& surface)
{
    // The text set by GDI in a DIB section that holds what lies under the
    // label (or its colour), then put back: transparent labels show their
    // parent through, as the design's labels do.
    // The pixels are at the monitor's density (Density.h) and, when scaled,
    // wider than the label, for text that runs beyond it.
    PixelBuffer& pixels = surface.pixels;
    const double scale = pixels.height > 0 && height_ > 0 ? double(pixels.height) / height_ : 1.0;
    if (!transparent_)
        raster::FillRect(pixels, TRect(0, 0, int(std::lround(width_ * scale)), pixels.height), ToPixel(color_));
    if (caption_.empty() || pixels.width <= 0 || pixels.height <= 0)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        DeleteDC(dc);
        return;
    }
    const std::size_t bytes = pixels.pixels.size() * sizeof(std::uint32_t);
    std::memcpy(bits, pixels.pixels.data(), bytes);
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    // Set at the density of the pixels given: the monitor's (Density.h).
    HGDIOBJ oldFont = SelectObject(dc, FontHandle(font_, scale));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(font_.Color()));
    RECT r{0, 0, pixels.width, pixels.height};
    const std::wstring text = Wide(caption_);
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_NOCLIP);
    GdiFlush();
    std::memcpy(pixels.pixels.data(), bits, bytes);
    // GDI leaves the alpha byte of the pixels it set at zero.
    for (std::uint32_t& p : pixels.pixels)
        p |= 0xFF000000u;
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(dib);
    DeleteDC(dc);
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::TextChanged()
{
    if (native_->hwnd)
        SetWindowTextW(native_->hwnd, Wide(caption_).c_str());
}

bool TButton::HandleEvent(platform::NativeEvent& event)
{
    // The system's button is pressed by the mouse, Space and Enter alike,
    // and tells its parent.
    if (event.msg == WM_COMMAND && HIWORD(event.wParam) == BN_CLICKED) {
        if (Enabled())
            Click();
        event.handled = true;
        return true;
    }
    return TWinControl::HandleEvent(event);
}
