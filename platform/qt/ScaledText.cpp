#include "platform/qt/ScaledText.h"

#include "platform/qt/Graphics.h"

#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>

#include <cmath>

namespace platform {

namespace {

bool BitmapOnly(const QFont& font)
{
    static QHash<QString, bool> known;
    const QString family = font.family();
    auto it = known.constFind(family);
    if (it == known.constEnd())
        it = known.insert(family, !QFontDatabase::isSmoothlyScalable(family));
    return *it;
}

template <class Draw> void DrawScaledWhereNeeded(QPainter& painter, const QRect& rect, Draw draw)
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
        // device's pixels instead, at the same pixel size.
        const QFont bitmap = painter.font();
        QFont outline = bitmap;
        outline.setFamily(QString::fromLatin1(kOutlineFace));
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

class WidgetStyle : public QProxyStyle {
public:
    WidgetStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole) const override
    {
        DrawScaledWhereNeeded(*painter, rect, [&](QPainter& p, const QRect& r) {
            QProxyStyle::drawItemText(&p, r, flags, palette, enabled, text, textRole);
        });
    }
};

} // namespace

void DrawText(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    DrawScaledWhereNeeded(painter, rect, [&](QPainter& p, const QRect& r) { p.drawText(r, flags, text); });
}

QStyle* CreateWidgetStyle()
{
    return new WidgetStyle;
}

} // namespace platform
