// Fonts in the browser: the same name, height and style as on the desktop,
// shown through the page's embedded font faces.
#pragma once

#include "core/SysUtils.h"
#include "core/Types.h"

#include <functional>

struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

class TFont {
public:
    const String& Name() const { return name_; }
    int Height() const { return height_; }
    int Size() const;
    TColor Color() const { return color_; }
    const TFontStyles& Style() const { return style_; }

    void SetName(const String& name) { name_ = name; Changed(); }
    void SetHeight(int height) { height_ = height; Changed(); }
    void SetSize(int points);
    void SetColor(TColor color) { color_ = color; Changed(); }
    void SetStyle(const TFontStyles& style) { style_ = style; Changed(); }
    void Assign(const TFont& other);

    // The page's font family that stands for the name.
    String Family() const;
    // The CSS font-size in pixels for the height.
    int PixelSize() const;
    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    String name_ = "MS Sans Serif";
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_;
};
