// Fonts: name, pixel height or point size, colour and style. Heights are the
// component library's: negative for the character height without internal
// leading, points at the screen's pixels per inch (Qt's point sizes follow a
// fixed 72 dpi instead). Each backend turns a font into its own form.
#pragma once

#include "core/SysUtils.h"
#include "core/Types.h"

#include <functional>
#include <memory>

struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

class TFont {
public:
    TFont();
    ~TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    const String& Name() const { return name_; }
    // Negative: character height in pixels without internal leading.
    int Height() const { return height_; }
    // Points at the screen's pixels per inch.
    int Size() const;
    TColor Color() const { return color_; }
    const TFontStyles& Style() const { return style_; }

    void SetName(const String& name) { name_ = name; Changed(); }
    void SetHeight(int height) { height_ = height; Changed(); }
    void SetSize(int points);
    void SetColor(TColor color) { color_ = color; Changed(); }
    void SetStyle(const TFontStyles& style) { style_ = style; Changed(); }
    void Assign(const TFont& other);

    // The backend's face that stands for the name.
    String Family() const;
    // The size in pixels the backend sets the face in.
    int PixelSize() const;
    std::function<void()> OnChange;

    // What the backend builds from the font, once per change.
    struct Native;

private:
    void Changed();
    mutable std::unique_ptr<Native> native_;
    String name_ = "MS Sans Serif";
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_;
};

namespace platform {

// The advance and the line height, in pixels, of a single line of text set
// in the font (backend: the face it stands for).
struct TextExtent {
    int width = 0;
    int height = 0;
};
TextExtent MeasureText(const TFont& font, const String& text);

} // namespace platform
