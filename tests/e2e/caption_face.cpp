// What a caption of the bitmap face should look like on a screen between
// whole factors: the carried outline face drawn by Qt itself at the device's
// pixels, black on the main window's colour, for the session test to compare
// a screenshot with.
//
//   caption_face OUT.png FACTOR SCALE LEFT TOP TEXT
//
// FACTOR: Qt's factor for the program (from 1), SCALE: the view's own on
// top of it (1 where the main window is a plain child); the picture is the
// main window's 800x600 at FACTOR x SCALE, the text left- and top-aligned
// at LEFT, TOP (the main window's logical pixels) at the face's 11 pixels,
// condensed where it runs wider than the bitmap face (whose width the
// layout holds).
#include "platform/qt/FontSetup.h"
#include "platform/qt/ScaledText.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s OUT.png FACTOR SCALE LEFT TOP TEXT\n", argv[0]);
        return 2;
    }
    const double factor = std::atof(argv[2]);
    const double scale = std::atof(argv[3]);
    if (factor < 1 || scale <= 0) {
        std::fprintf(stderr, "%s: FACTOR must be at least 1 and SCALE above 0\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt sets glyphs unhinted where the application's factor is not 1: the
    // face is drawn at the program's factor, not only on an image of it.
    setenv("QT_ENABLE_HIGHDPI_SCALING", "1", 1);
    setenv("QT_SCALE_FACTOR", argv[2], 1);
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    platform::FontConfigurationReader configuration;
    QApplication app(argc, argv);
    configuration.Wait();
    platform::RegisterCarriedFonts();

    const QSize size = (QSizeF(800, 600) * factor * scale).toSize();
    QImage image(size, QImage::Format_RGB32);
    image.setDevicePixelRatio(factor);
    image.fill(QColor(247, 247, 239));
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        const QString text = QString::fromUtf8(argv[6]);
        QFont bitmap(QStringLiteral("MS Sans Serif"));
        bitmap.setPixelSize(11);
        QFont font(QString::fromLatin1(platform::kOutlineFace));
        font.setPixelSize(11);
        const qreal planned = QFontMetricsF(bitmap).horizontalAdvance(text);
        const qreal wide = QFontMetricsF(font).horizontalAdvance(text);
        if (wide > planned)
            font.setStretch(int(100 * planned / wide));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(std::atoi(argv[4]), std::atoi(argv[5]), 800, 600), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         text);
    }
    image.setDevicePixelRatio(1);
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
