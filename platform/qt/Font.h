// Fonts: name, pixel height or point size, colour and style, turned into a
// QFont once per change. Heights are the component library's: negative for
// the character height without internal leading, points at the screen's
// pixels per inch (QFont's point sizes follow a fixed 72 dpi instead).
#pragma once

#include "core/SysUtils.h"
#include "core/Types.h"

#include <QFont>

#include <functional>
#include <optional>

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

    // Built once per change: captions are measured and drawn on every step.
    const QFont& ToQFont() const;
    std::function<void()> OnChange;

private:
    void Changed() { cached_.reset(); if (OnChange) OnChange(); }
    mutable std::optional<QFont> cached_;
    String name_ = "MS Sans Serif";
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_;
};
