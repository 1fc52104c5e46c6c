#include "platform/win32/Font.h"

#include "platform/ResourceStore.h"
#include "platform/Screen.h"
#include "platform/win32/Density.h"
#include "platform/win32/Text.h"

#include <cmath>
#include <cstdlib>

struct TFont::Native {
    // At the program's size, and at the last other scale asked for.
    HFONT font = nullptr;
    HFONT scaled = nullptr;
    double scale = 0;
    // The font's GDI font, made on first use (a nested class sees the font's own part).
    static HFONT Of(const TFont& font, double scale);
    ~Native()
    {
        if (font)
            DeleteObject(font);
        if (scaled)
            DeleteObject(scaled);
    }
};

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::Changed()
{
    native_.reset();
    if (OnChange)
        OnChange();
}

String TFont::Family() const
{
    // The design's faces map to the embedded fonts, as on the desktop: "Arial"
    // to its metric-compatible face, and "MS Sans Serif" is the embedded
    // outline face of that name, which a real Windows' bitmap face of the same
    // name would otherwise shadow in name only.
    return name_ == "Arial" ? String("Kvarlet Sans") : name_;
}

HFONT FontHandle(const TFont& font, double scale) { return TFont::Native::Of(font, scale); }

HFONT TFont::Native::Of(const TFont& font, double scale)
{
    if (!font.native_)
        font.native_ = std::make_unique<TFont::Native>();
    TFont::Native& n = *font.native_;
    const auto make = [&font](double k) {
        const TFontStyles& s = font.Style();
        // A negative height is the character height without internal leading, as the layer's.
        return CreateFontW(-int(std::lround(font.PixelSize() * k)), 0, 0, 0, s.Bold ? FW_BOLD : FW_NORMAL, s.Italic,
                           s.Underline, s.StrikeOut, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(font.Family()).c_str());
    };
    if (scale == 1) {
        if (!n.font)
            n.font = make(1);
        return n.font;
    }
    if (!n.scaled || n.scale != scale) {
        if (n.scaled)
            DeleteObject(n.scaled);
        n.scaled = make(scale);
        n.scale = scale;
    }
    return n.scaled;
}

platform::TextExtent platform::MeasureText(const TFont& font, const String& text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontHandle(font));
    const std::wstring wide = Wide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {int(size.cx), int(metrics.tmHeight)};
}

int ScreenPixelsPerInch()
{
    // From 144 dpi the windows are drawn as at 96 dpi (and scaled, unless
    // the monitor is too small for it).
    const int dpi = platform::win32::SystemDpi();
    return dpi >= platform::win32::ScaleFromDpi ? 96 : dpi;
}

void LoadEmbeddedFonts()
{
    for (const std::string& name : platform::ResourceNames("fonts"))
        if (const auto bytes = platform::ResourceBytes("fonts/" + name)) {
            DWORD faces = 0;
            // Private to the process, gone when it ends.
            AddFontMemResourceEx(const_cast<std::uint8_t*>(bytes->data()), DWORD(bytes->size()), nullptr, &faces);
        }
}
