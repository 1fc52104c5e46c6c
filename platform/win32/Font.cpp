#include "platform/win32/Font.h"

#include "platform/ResourceStore.h"
#include "platform/Screen.h"
#include "platform/win32/Text.h"

#include <cstdlib>

struct TFont::Native {
    HFONT font = nullptr;
    // The font's GDI font, made on first use (a nested class sees the font's own part).
    static HFONT Of(const TFont& font);
    ~Native()
    {
        if (font)
            DeleteObject(font);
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

HFONT FontHandle(const TFont& font) { return TFont::Native::Of(font); }

HFONT TFont::Native::Of(const TFont& font)
{
    if (!font.native_)
        font.native_ = std::make_unique<TFont::Native>();
    TFont::Native& n = *font.native_;
    if (!n.font) {
        const TFontStyles& s = font.Style();
        // A negative height is the character height without internal leading, as the layer's.
        n.font = CreateFontW(-font.PixelSize(), 0, 0, 0, s.Bold ? FW_BOLD : FW_NORMAL, s.Italic, s.Underline, s.StrikeOut,
                             DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, Wide(font.Family()).c_str());
    }
    return n.font;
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
    HDC dc = GetDC(nullptr);
    const int ppi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ReleaseDC(nullptr, dc);
    return ppi > 0 ? ppi : 96;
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
