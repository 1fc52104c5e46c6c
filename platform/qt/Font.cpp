#include "platform/Font.h"

#include "platform/qt/Native.h"

#include <QFontMetrics>


// Built once per change: captions are measured and drawn on every step.
struct TFont::Native {
    QFont font;
    static const QFont& Of(const TFont& f)
    {
        if (!f.native_) {
            QFont font(QString::fromStdString(f.Family()));
            font.setPixelSize(f.PixelSize());
            font.setBold(f.style_.Bold);
            font.setItalic(f.style_.Italic);
            font.setUnderline(f.style_.Underline);
            font.setStrikeOut(f.style_.StrikeOut);
            f.native_.reset(new Native{font});
        }
        return f.native_->font;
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
    // The design's faces map to the embedded metric-compatible fonts, so
    // text measures the same on every machine ("Kvarlet Sans" is Liberation
    // Sans reduced to Latin script and renamed, tools/fonts).
    return name_ == "Arial" ? String("Kvarlet Sans") : name_;
}

const QFont& ToQFont(const TFont& font) { return TFont::Native::Of(font); }

platform::TextExtent platform::MeasureText(const TFont& font, const String& text)
{
    const QFontMetrics metrics(ToQFont(font));
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}
