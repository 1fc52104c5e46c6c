// make_pictures: draws the program's pictures and its icons
// and writes them under resources/, so that anyone can remake them.
//
//   cmake -S . -B build -DKVARLET_TOOLS=ON && cmake --build build --target make_pictures
//   QT_QPA_PLATFORM=offscreen build/tools/make_pictures [repository root]
//
// The root defaults to the source tree the tool was built from. The title is
// set in Liberation Sans Bold from Debian's fonts-liberation2 (the source of
// the program's Kvarlet Sans Bold), taken as unhinted outlines, so the
// output does not depend on the fonts or hinting of the machine.
// Every file is read back after writing and its format checked; a failed
// check ends the tool with exit code 1.
//
// Writes:
//   resources/pictures/title.jpg          326x35 progressive JPEG
//   resources/pictures/close.bmp          10x10, 24 bits per pixel
//   resources/pictures/speaker_black.bmp  32x32, 24 bits per pixel
//   resources/pictures/speaker_red.bmp    32x32, 24 bits per pixel
//   resources/icons/MAINICON.ico          32x32 and 16x16, 16 colours each
//   resources/icons/kvarlet-32.png, kvarlet-16.png   the hand-set cuts
//   resources/icons/kvarlet-{24,48,64,128,256}.png   drawn from the outline
//   resources/icons/kvarlet.svg                      the outline itself

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>
#include <QSaveFile>
#include <QRegularExpression>
#include <QTransform>
#include <QXmlStreamReader>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The main window's colour; the bitmaps use it as their background.
const QColor windowColour(247, 247, 239);

[[noreturn]] void fail(const QString& message)
{
    qCritical("make_pictures: %s", qPrintable(message));
    std::exit(1);
}

void check(bool condition, const QString& what)
{
    if (!condition)
        fail(QStringLiteral("check failed: ") + what);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

QByteArray encode(const QImage& image, const char* format, int quality = -1, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        fail(QStringLiteral("cannot encode %1: %2").arg(QString::fromLatin1(format), writer.errorString()));
    return bytes;
}

// ---------------------------------------------------------------------------
// Masks: a drawing is made once as coverage (alpha of black on transparent)
// and then laid in any colour over the background, so two pictures that
// differ only in colour are exactly the same drawing.

QImage newMask(int width, int height)
{
    QImage mask(width, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    return mask;
}

int mix(int background, int ink, int coverage)
{
    return (background * (255 - coverage) + ink * coverage + 127) / 255;
}

QImage compose(const QImage& mask, const QColor& ink, const QColor& background)
{
    QImage image(mask.size(), QImage::Format_RGB888);
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const int a = qAlpha(mask.pixel(x, y));
            image.setPixel(x, y, qRgb(mix(background.red(), ink.red(), a),
                                      mix(background.green(), ink.green(), a),
                                      mix(background.blue(), ink.blue(), a)));
        }
    }
    return image;
}

void fillPath(QImage& mask, const QPainterPath& path)
{
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
}

// ---------------------------------------------------------------------------
// Title banner

// "Kvarlet" as outlines in font units, with the pen at (0, 0) on the baseline.
// The font is read from its file rather than matched by family name, so a
// Liberation Sans installed on the machine cannot stand in for it; at one
// pixel per font unit it gives the design outlines and advances.
QPainterPath titleOutline(const QString& fontFile, double* capHeight)
{
    QRawFont raw(fontFile, 1, QFont::PreferNoHinting);
    check(raw.isValid(), QStringLiteral("font %1 loads").arg(fontFile));
    check(raw.familyName() == QLatin1String("Liberation Sans") && raw.styleName() == QLatin1String("Bold"),
          QStringLiteral("title font is Liberation Sans Bold"));
    raw.setPixelSize(raw.unitsPerEm());

    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("Kvarlet"));
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(
        glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
    QPainterPath outline;
    QPointF pen(0, 0);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        outline.addPath(raw.pathForGlyph(glyphs[i]).translated(pen));
        pen += advances[i];
    }
    *capHeight = raw.pathForGlyph(glyphs[0]).boundingRect().height();    // the K
    return outline;
}

QImage drawTitle(const QString& fontFile)
{
    constexpr int width = 326, height = 35;
    // Whole pixels, so the top of the K and the feet of all letters fall on pixel edges.
    constexpr int capPixels = 24;
    constexpr int baseline = 30;
    constexpr int left = 4;
    const QColor ink(70, 71, 65);

    double capHeight = 0;
    const QPainterPath outline = titleOutline(fontFile, &capHeight);
    const double scale = capPixels / capHeight;
    QTransform toPixels = QTransform::fromScale(scale, scale);
    const QRectF inked = toPixels.map(outline).boundingRect();
    // The stem of the K starts on a pixel edge.
    toPixels = QTransform::fromScale(scale, scale) * QTransform::fromTranslate(left - inked.left(), baseline);
    const QPainterPath placed = toPixels.map(outline);
    check(placed.boundingRect().top() >= 2 && placed.boundingRect().right() <= width - 4, "title fits its banner");

    QImage mask = newMask(width, height);
    fillPath(mask, placed);
    return compose(mask, ink, windowColour);
}

// ---------------------------------------------------------------------------
// Close box: drawn pixel by pixel, it is too small for a rasteriser to get right.

QImage drawCloseBox()
{
    constexpr int size = 10;
    const QColor frame(115, 115, 115), cross(123, 123, 123);
    constexpr int softened = 64;    // coverage given to the pixels beside the cross

    QImage image(size, size, QImage::Format_RGB888);
    image.fill(windowColour);
    const auto onCross = [](int x, int y) { return x == y || x + y == size - 1; };
    const auto blend = [&](int coverage) {
        return qRgb(mix(windowColour.red(), cross.red(), coverage),
                    mix(windowColour.green(), cross.green(), coverage),
                    mix(windowColour.blue(), cross.blue(), coverage));
    };
    for (int y = 1; y < size - 1; ++y) {
        for (int x = 1; x < size - 1; ++x) {
            if (onCross(x, y))
                image.setPixel(x, y, cross.rgb());
            else if (std::abs(x - y) == 1 || std::abs(x + y - (size - 1)) == 1)
                image.setPixel(x, y, blend(softened));
        }
    }
    for (int i = 0; i < size; ++i) {
        image.setPixel(i, 0, frame.rgb());
        image.setPixel(i, size - 1, frame.rgb());
        image.setPixel(0, i, frame.rgb());
        image.setPixel(size - 1, i, frame.rgb());
    }
    return image;
}

// ---------------------------------------------------------------------------
// Loudspeaker

QImage drawSpeakerMask()
{
    QImage mask = newMask(32, 32);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);

    // The magnet and the cone: straight edges on whole pixels, slopes at 45 degrees.
    painter.drawRect(QRectF(2, 12, 5, 8));
    painter.drawPolygon(QPolygonF({QPointF(7, 12), QPointF(14, 5), QPointF(15, 5),
                                   QPointF(15, 27), QPointF(14, 27), QPointF(7, 20)}));

    // Three waves, arcs around a point inside the cone, evenly spaced; whole
    // radii put the 2-px stroke at its crest on whole pixels, so it stays sharp.
    painter.setPen(QPen(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(12, 16);
    const struct { double radius, halfAngle; } waves[] = {{7, 45}, {12, 40}, {17, 38}};
    for (const auto& wave : waves) {
        const double r = wave.radius;
        painter.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r),
                        int(-wave.halfAngle * 16), int(2 * wave.halfAngle * 16));
    }
    return mask;
}

// ---------------------------------------------------------------------------
// Monogram "Kv" for the icon. The leg of the K is also the first stroke of
// the v, which lets the pair fill a square. Set pixel by pixel: at 16 and 32
// pixels a hard-edged shape needs every diagonal step placed by hand. The
// 32-pixel cut has 5-pixel stems, the arm at 3:2 and the leg and v at 2:1;
// the 16-pixel cut follows it with 3-pixel stems.

const char* const monogram32[] = {
    "................................",
    "................................",
    "................................",
    "..#####.....######..............",
    "..#####....######...............",
    "..#####...######................",
    "..#####...######................",
    "..#####..######.................",
    "..#####.######..................",
    "..#####.######..................",
    "..###########...................",
    "..##########...........######...",
    "..##########..........######....",
    "..##########..........######....",
    "..###########........######.....",
    "..###########........######.....",
    "..############......######......",
    "..############......######......",
    "..######.######....######.......",
    "..#####..######....######.......",
    "..#####...######..######........",
    "..#####...######..######........",
    "..#####....############.........",
    "..#####....############.........",
    "..#####.....##########..........",
    "..#####.....##########..........",
    "..#####......########...........",
    "..#####......########...........",
    "..#####.......######............",
    "................................",
    "................................",
    "................................",
};

const char* const monogram16[] = {
    "................",
    "................",
    ".###...###......",
    ".###..###.......",
    ".###.###........",
    ".######.........",
    ".######....###..",
    ".#######...###..",
    ".###.###..###...",
    ".###..###.###...",
    ".###..######....",
    ".###...#####....",
    ".###...####.....",
    ".###....###.....",
    "................",
    "................",
};

// '#' is opaque black, with a white ring one pixel wide around it (every
// pixel touching a '#', diagonally too), so that the letters read on a
// dark panel as on a light one; anything else transparent. The icon has
// no partial transparency.
template <std::size_t N>
QImage drawMonogram(const char* const (&rows)[N])
{
    const int size = int(N);
    const auto ink = [&](int x, int y) { return x >= 0 && y >= 0 && x < size && y < size && rows[y][x] == '#'; };
    QImage monogram(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        check(int(std::strlen(rows[y])) == size, QStringLiteral("monogram rows are square"));
        for (int x = 0; x < size; ++x) {
            bool ring = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    ring = ring || ink(x + dx, y + dy);
            check(!ink(x, y) || (x > 0 && y > 0 && x < size - 1 && y < size - 1),
                  QStringLiteral("the monogram's ring fits the square"));
            monogram.setPixel(x, y, ink(x, y) ? qRgba(0, 0, 0, 255) : ring ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 0));
        }
    }
    return monogram;
}

// The black of a monogram cut alone, its ring left transparent.
QImage inkOf(const QImage& monogram)
{
    QImage ink = monogram;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (ink.pixel(x, y) != qRgba(0, 0, 0, 255))
                ink.setPixel(x, y, qRgba(0, 0, 0, 0));
    return ink;
}

// The ring's width on the 32-pixel grid, as the hand-set 32-pixel cut has it
// on each side of the outline.
constexpr double kRing = 1;

// The monogram as one outline on the 32-pixel grid, the single description
// of the shape: the larger icons and the scalable one are drawn from it. Its
// edges run so that sampling it at pixel centres gives exactly the 32-pixel
// cut (checked in main), so every size shows the same letters; the 16-pixel
// cut is hinted by hand and cannot come from scaling.
QPolygonF monogramOutline()
{
    return QPolygonF({
        {2, 3}, {7, 3}, {7, 10.5},          // stem, up to the arm
        {12, 3}, {18, 3},                   // arm, 3:2
        {82.0 / 7, 87.0 / 7},               // where the arm meets the leg
        {17, 23},                           // leg (2:1) down to the crook of the v
        {23, 11}, {29, 11},                 // right stroke of the v, 2:1
        {20, 29}, {14, 29},                 // the shared foot
        {8.5, 18}, {7, 19.5},               // inner edge of the leg, the notch
        {7, 29}, {2, 29},                   // stem
    });
}

QImage sampleAtPixelCentres(const QPolygonF& outline, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, outline.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill)
                                     ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
    return image;
}

// Black with antialiased edges in a white ring on transparent, scaled from
// the 32-pixel grid.
QImage renderMonogram(const QPolygonF& outline, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    // At least one pixel wide, or the ring is a grey seam at 24 pixels.
    painter.setPen(QPen(Qt::white, 2 * std::max(kRing, 32.0 / size), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::white);
    painter.drawPolygon(outline, Qt::OddEvenFill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(outline, Qt::OddEvenFill);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString svgPath(const QPolygonF& outline)
{
    QString d;
    for (qsizetype i = 0; i < outline.size(); ++i)
        d += QStringLiteral("%1%2 %3").arg(i == 0 ? "M" : " L").arg(outline[i].x(), 0, 'g', 10).arg(outline[i].y(), 0, 'g', 10);
    return d + QStringLiteral(" Z");
}

QByteArray svgIcon(const QPolygonF& outline)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n"
                          "  <path fill=\"#ffffff\" stroke=\"#ffffff\" stroke-width=\"%2\" stroke-linejoin=\"miter\" d=\"%1\"/>\n"
                          "  <path fill=\"#000000\" d=\"%1\"/>\n"
                          "</svg>\n")
        .arg(svgPath(outline))
        .arg(2 * kRing)
        .toUtf8();
}

// ---------------------------------------------------------------------------
// Windows icon, 4 bits per pixel. Qt's icon writer cannot write that depth,
// so the file is built here: ICONDIR, one ICONDIRENTRY per image, then per image a
// BITMAPINFOHEADER with twice the height, a 16-entry palette, the colour
// (XOR) rows and the 1-bit transparency (AND) rows, both bottom-up and
// padded to 4 bytes.

// The standard 16 colours of the Windows palette, index 0 black.
constexpr std::array<QRgb, 16> iconPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

void put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, uint32_t v)
{
    put16(out, uint16_t(v & 0xFFFF));
    put16(out, uint16_t(v >> 16));
}

int paletteIndex(QRgb colour)
{
    for (int i = 0; i < int(iconPalette.size()); ++i)
        if ((colour & 0xFFFFFF) == iconPalette[i])
            return i;
    fail(QStringLiteral("icon colour %1 is not in the 16-colour palette").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')));
}

QByteArray iconImage(const QImage& image)
{
    const int w = image.width(), h = image.height();
    const int xorStride = (w * 4 + 31) / 32 * 4;
    const int andStride = (w + 31) / 32 * 4;

    QByteArray xorRows(xorStride * h, '\0');
    QByteArray andRows(andStride * h, '\0');
    for (int y = 0; y < h; ++y) {
        const int row = h - 1 - y;    // bottom-up
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // A transparent pixel has colour 0, so the screen shows through unchanged.
            const bool transparent = qAlpha(pixel) < 128;
            const int index = transparent ? 0 : paletteIndex(pixel);
            char& nibbles = xorRows[row * xorStride + x / 2];
            nibbles = char(nibbles | (x % 2 == 0 ? index << 4 : index));
            if (transparent)
                andRows[row * andStride + x / 8] = char(andRows[row * andStride + x / 8] | (0x80 >> (x % 8)));
        }
    }

    QByteArray out;
    put32(out, 40);             // biSize
    put32(out, uint32_t(w));
    put32(out, uint32_t(2 * h));    // colour and mask together
    put16(out, 1);              // biPlanes
    put16(out, 4);              // biBitCount
    put32(out, 0);              // BI_RGB
    put32(out, uint32_t(xorRows.size() + andRows.size()));
    put32(out, 0);
    put32(out, 0);
    put32(out, 16);             // biClrUsed
    put32(out, 0);
    for (const QRgb c : iconPalette) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }
    return out + xorRows + andRows;
}

QByteArray iconFile(const std::vector<QImage>& images)
{
    std::vector<QByteArray> bodies;
    for (const QImage& image : images)
        bodies.push_back(iconImage(image));

    QByteArray out;
    put16(out, 0);      // reserved
    put16(out, 1);      // icon
    put16(out, uint16_t(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.append(char(images[i].width()));
        out.append(char(images[i].height()));
        out.append(char(16));   // colours
        out.append('\0');
        put16(out, 1);          // planes
        put16(out, 4);          // bits per pixel
        put32(out, uint32_t(bodies[i].size()));
        put32(out, offset);
        offset += uint32_t(bodies[i].size());
    }
    for (const QByteArray& body : bodies)
        out += body;
    return out;
}

// ---------------------------------------------------------------------------
// Read-back checks of what was written.

uint32_t le32(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
           | uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t le16(const QByteArray& b, int at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// The marker of the first start-of-frame segment; 0xC2 for a progressive DCT.
int jpegFrameMarker(const QByteArray& b)
{
    int at = 2;    // after SOI
    while (at + 4 <= b.size() && uint8_t(b[at]) == 0xFF) {
        const int marker = uint8_t(b[at + 1]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker;
        at += 2 + (uint8_t(b[at + 2]) << 8 | uint8_t(b[at + 3]));
    }
    return -1;
}

QImage readImage(const QString& path, const char* format, int index = 0)
{
    QImageReader reader(path, format);
    if (index > 0)
        check(reader.jumpToImage(index), path + QStringLiteral(": image %1").arg(index));
    const QImage image = reader.read();
    check(!image.isNull(), path + QStringLiteral(" decodes: ") + reader.errorString());
    return image;
}

void verifyJpeg(const QString& path, QSize size)
{
    const QByteArray b = readBytes(path);
    check(jpegFrameMarker(b) == 0xC2, path + QStringLiteral(" is progressive (SOF2)"));
    const QImage image = readImage(path, "jpeg");
    check(image.size() == size && !image.isGrayscale(), path + QStringLiteral(" is a colour image of its size"));
}

void verifyBmp(const QString& path, const QImage& drawn)
{
    const QByteArray b = readBytes(path);
    check(b.size() >= 54 && b.startsWith("BM") && le32(b, 14) == 40, path + QStringLiteral(" has a BITMAPINFOHEADER"));
    check(int(le32(b, 18)) == drawn.width() && int(le32(b, 22)) == drawn.height(), path + QStringLiteral(" size"));
    check(le16(b, 28) == 24 && le32(b, 30) == 0, path + QStringLiteral(" is 24 bits per pixel, uncompressed"));
    check(readImage(path, "bmp").convertToFormat(QImage::Format_RGB888) == drawn, path + QStringLiteral(" reads back as drawn"));
}

void verifyIcon(const QString& path, const std::vector<QImage>& drawn)
{
    const QByteArray b = readBytes(path);
    check(le16(b, 2) == 1 && le16(b, 4) == drawn.size(), path + QStringLiteral(" directory"));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const int entry = 6 + 16 * int(i);
        const int at = int(le32(b, entry + 12));
        check(le16(b, entry + 6) == 4 && le16(b, at + 14) == 4, path + QStringLiteral(" image %1 is 4 bits per pixel").arg(i));
        check(int(le32(b, at + 8)) == 2 * drawn[i].height(), path + QStringLiteral(" image %1 height field").arg(i));
        // Qt's own reader must see the same pixels, transparency included.
        const QImage image = readImage(path, "ico", int(i)).convertToFormat(QImage::Format_ARGB32);
        check(image == drawn[i], path + QStringLiteral(" image %1 reads back as drawn").arg(i));
    }
}

void verifyPng(const QString& path, const QImage& drawn)
{
    const QImage image = readImage(path, "png");
    check(image.hasAlphaChannel() && image.convertToFormat(QImage::Format_ARGB32) == drawn,
          path + QStringLiteral(" reads back as drawn, with alpha"));
}

// The path must read back as the outline: no vertex lost or rounded away.
void verifySvg(const QString& path, const QPolygonF& outline)
{
    QXmlStreamReader xml(readBytes(path));
    QString d;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("path"))
            d = xml.attributes().value(QLatin1String("d")).toString();
    check(!xml.hasError(), path + QStringLiteral(" is well-formed XML: ") + xml.errorString());
    QPolygonF read;
    static const QRegularExpression vertex(QStringLiteral("[ML]([-0-9.e]+) ([-0-9.e]+)"));
    for (auto it = vertex.globalMatch(d); it.hasNext();) {
        const auto m = it.next();
        read << QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    check(read.size() == outline.size(), path + QStringLiteral(" has every vertex"));
    for (qsizetype i = 0; i < read.size(); ++i)
        check(std::abs(read[i].x() - outline[i].x()) < 1e-6 && std::abs(read[i].y() - outline[i].y()) < 1e-6,
              path + QStringLiteral(" vertex %1 as described").arg(i));
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2)
        fail(QStringLiteral("usage: make_pictures [repository root]"));
    const QDir root(args.size() == 2 ? args[1] : QStringLiteral(KVARLET_SOURCE_ROOT));
    const QString resources = root.absoluteFilePath(QStringLiteral("resources"));
    const auto out = [&](const char* name) { return resources + QLatin1Char('/') + QLatin1String(name); };

    const QImage title = drawTitle(QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"));
    writeBytes(out("pictures/title.jpg"), encode(title, "jpeg", 95, true));
    verifyJpeg(out("pictures/title.jpg"), title.size());

    const QImage close = drawCloseBox();
    writeBytes(out("pictures/close.bmp"), encode(close, "bmp"));
    verifyBmp(out("pictures/close.bmp"), close);

    const QImage speaker = drawSpeakerMask();
    const QImage speakerBlack = compose(speaker, QColor(0, 0, 0), windowColour);
    const QImage speakerRed = compose(speaker, QColor(255, 0, 0), windowColour);
    writeBytes(out("pictures/speaker_black.bmp"), encode(speakerBlack, "bmp"));
    writeBytes(out("pictures/speaker_red.bmp"), encode(speakerRed, "bmp"));
    verifyBmp(out("pictures/speaker_black.bmp"), speakerBlack);
    verifyBmp(out("pictures/speaker_red.bmp"), speakerRed);

    const std::vector<QImage> monograms = {
        drawMonogram(monogram32),
        drawMonogram(monogram16),
    };
    writeBytes(out("icons/MAINICON.ico"), iconFile(monograms));
    verifyIcon(out("icons/MAINICON.ico"), monograms);
    writeBytes(out("icons/kvarlet-32.png"), encode(monograms[0], "png"));
    writeBytes(out("icons/kvarlet-16.png"), encode(monograms[1], "png"));
    verifyPng(out("icons/kvarlet-32.png"), monograms[0]);
    verifyPng(out("icons/kvarlet-16.png"), monograms[1]);

    // The desktop's icon sizes, from the outline that the 32-pixel cut samples.
    const QPolygonF outline = monogramOutline();
    check(sampleAtPixelCentres(outline, 32) == inkOf(monograms[0]), QStringLiteral("the outline gives the 32-pixel cut"));
    for (const int size : {24, 48, 64, 128, 256}) {
        const QImage icon = renderMonogram(outline, size);
        const QString path = out("icons/kvarlet-") + QString::number(size) + QStringLiteral(".png");
        writeBytes(path, encode(icon, "png"));
        verifyPng(path, icon);
    }
    writeBytes(out("icons/kvarlet.svg"), svgIcon(outline));
    verifySvg(out("icons/kvarlet.svg"), outline);
    return 0;
}
