#include "platform/qt/ScaledText.h"

#include "platform/qt/Graphics.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The answer is remembered per family, so the font database is asked once for each rather than at
// every paint.
bool BitmapOnly(const QFont& font)
{
    static QHash<QString, bool> known;
    const QString family = font.family();
    auto it = known.constFind(family);
    if (it == known.constEnd())
        it = known.insert(family, !QFontDatabase::isSmoothlyScalable(family));
    return *it;
}

template <class Draw> void DrawScaledWhereNeeded(QPainter& painter, const QRect& rect, const QString& text, Draw draw)
{
    const qreal scale = DeviceScale(painter);
    if (scale == 0 || scale == 1 || rect.isEmpty() || !BitmapOnly(painter.font())) {
        draw(painter, rect);
        return;
    }
    if (scale != std::floor(scale)) {
        // Between whole factors the bitmap's pixels would be resampled
        // (grey edges beside crisp vector text), and the face has no strike
        // that Qt offers for 1.5: the carried outline face is set at the
        // device's pixels instead, at the same pixel size. Where it runs
        // wider than the bitmap face, it is condensed to that width: the
        // layout holds it, and a label sized to it cut off the last letter
        // ("Rychlost animace" is 84 pixels in the one, 86.7 in the other).
        const QFont bitmap = painter.font();
        QFont outline = bitmap;
        outline.setFamily(QString::fromLatin1(kOutlineFace));
        const qreal planned = QFontMetricsF(bitmap).horizontalAdvance(text);
        const qreal wide = QFontMetricsF(outline).horizontalAdvance(text);
        if (planned > 0 && wide > planned)
            outline.setStretch(std::max(1, int(std::floor(100 * planned / wide))));
        painter.setFont(outline);
        draw(painter, rect);
        painter.setFont(bitmap);
        return;
    }
    QImage layout(rect.size(), QImage::Format_ARGB32_Premultiplied);
    layout.fill(Qt::transparent);
    {
        QPainter p(&layout);
        p.setFont(painter.font());
        p.setPen(painter.pen());
        draw(p, QRect(QPoint(0, 0), rect.size()));
    }
    painter.save();
    // At a whole factor each pixel becomes a square block.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect, layout);
    painter.restore();
}

// Fusion's colour for a slider's tick marks: its outline, the window's
// colour darkened, and the highlight's darkened where the keyboard has
// just brought the focus there.
QColor TickColour(const QStyleOption& option)
{
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
        QColor outline = option.palette.color(QPalette::Highlight).darker(125);
        if (outline.value() > 160)
            outline.setHsl(outline.hue(), outline.saturation(), 160);
        return outline;
    }
    if (option.palette.window().style() == Qt::TexturePattern)
        return QColor(0, 0, 0, 160);
    return option.palette.window().color().darker(140);
}

// A horizontal slider's tick marks at the device's pixels. Fusion puts
// each at a whole logical pixel, one logical pixel wide, so that between
// whole factors (1.5) the gaps alternate by up to three device pixels and
// the marks are one or two wide. Here each mark is as wide as the others
// and its exact place is rounded once: gaps that come to whole device
// pixels are all equal, the others differ by one at most. Its length and
// the shorter end marks are Fusion's.
void DrawTickMarks(const QStyle& style, const QStyleOptionSlider& slider, QPainter& painter, const QWidget* widget)
{
    const QTransform toDevice = painter.deviceTransform();
    const QTransform fromDevice = toDevice.inverted();
    const qreal scale = toDevice.m11();
    const QRect& r = slider.rect;
    const int length = style.pixelMetric(QStyle::PM_SliderLength, &slider, widget);
    const int reach = style.pixelMetric(QStyle::PM_SliderTickmarkOffset, &slider, widget);
    const qreal span = r.width() - length;
    const qreal range = qreal(slider.maximum) - slider.minimum;
    const int width = std::max(1, int(std::lround(scale)));
    const QColor colour = TickColour(slider);
    const auto mark = [&](qint64 value, qreal top, qreal bottom) {
        qreal along = range > 0 ? (value - slider.minimum) * span / range : 0;
        if (slider.upsideDown)
            along = span - along;
        // The mark's middle, where Fusion's one logical pixel has it.
        const qreal middle = toDevice.map(QPointF(r.left() + length / 2 + along + 0.5, 0)).x();
        const qreal left = std::round(middle - width / 2.0);
        const qreal y0 = std::round(toDevice.map(QPointF(0, top)).y());
        const qreal y1 = std::round(toDevice.map(QPointF(0, bottom)).y());
        painter.fillRect(fromDevice.mapRect(QRectF(left, y0, width, y1 - y0)), colour);
    };
    // Fusion's marks: every interval from the minimum, and the maximum
    // where the last step overshoots it by one. Counted in 64 bits, so that
    // a step past an int's end cannot wrap round.
    const qint64 last = qint64(slider.maximum) + (slider.tickInterval == 1 ? 0 : 1);
    for (qint64 v = slider.minimum; v <= last; v += slider.tickInterval) {
        const qint64 value = std::min<qint64>(v, slider.maximum);
        const int shorter = value == slider.minimum || value == slider.maximum ? 1 : 2;
        if (slider.tickPosition & QSlider::TicksAbove)
            mark(value, r.top() + shorter, r.top() + reach + 1);
        if (slider.tickPosition & QSlider::TicksBelow)
            mark(value, r.bottom() - reach, r.bottom() - shorter + 1);
    }
}

class WidgetStyle : public QProxyStyle {
public:
    WidgetStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        const qreal scale = DeviceScale(*painter);
        // Only between whole factors, and for the program's sliders
        // (horizontal, a tick every Frequency positions); elsewhere Fusion's
        // own marks fall on whole device pixels.
        if (control != CC_Slider || !slider || !(slider->subControls & SC_SliderTickmarks) || scale == 0
            || scale == std::floor(scale) || slider->orientation != Qt::Horizontal || slider->tickInterval <= 0) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // Fusion's order: the groove, the marks, the handle over them.
        QStyleOptionSlider part = *slider;
        part.subControls = slider->subControls & ~(SC_SliderTickmarks | SC_SliderHandle);
        QProxyStyle::drawComplexControl(control, &part, painter, widget);
        DrawTickMarks(*this, *slider, *painter, widget);
        part.subControls = slider->subControls & SC_SliderHandle;
        if (part.subControls)
            QProxyStyle::drawComplexControl(control, &part, painter, widget);
    }

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole) const override
    {
        DrawScaledWhereNeeded(*painter, rect, text, [&](QPainter& p, const QRect& r) {
            QProxyStyle::drawItemText(&p, r, flags, palette, enabled, text, textRole);
        });
    }
};

} // namespace

void DrawText(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    DrawScaledWhereNeeded(painter, rect, text, [&](QPainter& p, const QRect& r) { p.drawText(r, flags, text); });
}

QStyle* CreateWidgetStyle()
{
    return new WidgetStyle;
}

} // namespace platform
