#include "platform/Font.h"

#include "core/MulDiv.h"
#include "platform/Graphics.h"

#include <QFontDatabase>

int TFont::Size() const
{
    return -MulDiv(height_, 72, ScreenPixelsPerInch());
}

void TFont::SetSize(int points)
{
    height_ = -MulDiv(points, ScreenPixelsPerInch(), 72);
    Changed();
}

void TFont::Assign(const TFont& other)
{
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    Changed();
}

const QFont& TFont::ToQFont() const
{
    if (cached_)
        return *cached_;
    // The design's faces map to the embedded metric-compatible fonts, so
    // text measures the same on every machine ("Kvarlet Sans" is Liberation
    // Sans reduced to Latin script and renamed, tools/fonts).
    QString family = QString::fromStdString(name_);
    if (family == QLatin1String("Arial"))
        family = QStringLiteral("Kvarlet Sans");
    QFont font(family);
    font.setPixelSize(height_ == 0 ? 13 : std::abs(height_));
    font.setBold(style_.Bold);
    font.setItalic(style_.Italic);
    font.setUnderline(style_.Underline);
    font.setStrikeOut(style_.StrikeOut);
    cached_ = font;
    return *cached_;
}
