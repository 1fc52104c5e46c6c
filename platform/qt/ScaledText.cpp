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
    QImage layout(rect.size(), QImage::Format_ARGB32_Premultiplied);
    layout.fill(Qt::transparent);
    {
        QPainter p(&layout);
        p.setFont(painter.font());
        p.setPen(painter.pen());
        draw(p, QRect(QPoint(0, 0), rect.size()));
    }
    painter.save();
    // At a whole factor each pixel becomes a square block; between, the
    // strokes are smoothed so that they keep one width.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != std::floor(scale));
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
