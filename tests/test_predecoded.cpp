// Pictures decoded when the program is built: the same pixels as decoding
// them at run time, and damaged pixel resources refused.
#include "platform/qt/Graphics.h"

#include <QBuffer>
#include <QImageReader>
#include <QResource>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

QImage DecodeAtRunTime(const QString& path, const char* format)
{
    const QResource res(path);
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(res.data()), static_cast<qsizetype>(res.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    return reader.read();
}

std::vector<std::uint8_t> Pixels(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::size_t pixelBytes)
{
    std::vector<std::uint8_t> bytes(20 + pixelBytes, 0x7F);
    std::memcpy(bytes.data(), "KVPIXELS", 8);
    for (int i = 0; i < 4; ++i) {
        bytes[8 + i] = static_cast<std::uint8_t>(width >> (8 * i));
        bytes[12 + i] = static_cast<std::uint8_t>(height >> (8 * i));
        bytes[16 + i] = static_cast<std::uint8_t>(format >> (8 * i));
    }
    return bytes;
}

} // namespace

TEST(PredecodedPictures, MatchTheirOriginalsDecodedAtRunTime)
{
    struct Case { const char* path; const char* format; bool icon; };
    const Case cases[] = {
        {":/pictures/TITLE", "JPEG", false},         {":/pictures/CLOSE", "BMP", false},
        {":/pictures/SPEAKER_BLACK", "BMP", false},  {":/pictures/SPEAKER_RED", "BMP", false},
        {":/icons/MAINICON-32.png", "PNG", true},    {":/icons/MAINICON-16.png", "PNG", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QImage original = DecodeAtRunTime(QString::fromLatin1(c.path), c.format);
        ASSERT_FALSE(original.isNull());
        const QImage predecoded = PredecodedImage(QString::fromLatin1(c.path));
        ASSERT_FALSE(predecoded.isNull());
        const QImage::Format format = c.icon && original.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                            : QImage::Format_RGB32;
        EXPECT_EQ(predecoded.format(), format);
        EXPECT_EQ(predecoded, original.convertToFormat(format));
        // Read where the program image holds it, not copied to the heap.
        const QResource pixels(QString::fromLatin1(c.path) + QLatin1String(".pixels"));
        EXPECT_EQ(predecoded.constBits(), pixels.data() + 20);
    }
    // A picture without pixels of its own (the metafile) is left to its decoder.
    EXPECT_TRUE(PredecodedImage(QStringLiteral(":/pictures/BOAT")).isNull());
}

TEST(PredecodedPictures, DamagedPixelResourcesAreRefused)
{
    const std::vector<std::uint8_t> good = Pixels(2, 3, QImage::Format_RGB32, 2 * 3 * 4);
    const QImage image = ReadPredecodedPixels(good);
    ASSERT_EQ(image.size(), QSize(2, 3));
    EXPECT_EQ(image.pixel(1, 2), 0xFF7F7F7Fu);

    std::vector<std::uint8_t> badMagic = good;
    badMagic[0] = 'X';
    std::vector<std::uint8_t> misaligned(good.size() + 1);
    std::memcpy(misaligned.data() + 1, good.data(), good.size());
    const std::vector<std::vector<std::uint8_t>> damaged = {
        {},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 19),   // header cut short
        badMagic,
        Pixels(2, 3, QImage::Format_RGB32, 2 * 3 * 4 - 1),             // a pixel byte missing
        Pixels(2, 3, QImage::Format_RGB32, 2 * 3 * 4 + 4),             // bytes left over
        Pixels(2, 3, QImage::Format_Indexed8, 2 * 3 * 4),              // not a 32-bit format
        Pixels(0, 3, QImage::Format_RGB32, 0),
        Pixels(0x40000000, 4, QImage::Format_RGB32, 0),                // size overflows 32 bits
        Pixels(20000, 1, QImage::Format_RGB32, 20000 * 4),
    };
    for (std::size_t i = 0; i < damaged.size(); ++i)
        EXPECT_TRUE(ReadPredecodedPixels(damaged[i]).isNull()) << "case " << i;
    // Rows that are not aligned are copied, not read in place.
    const QImage copied = ReadPredecodedPixels(std::span(misaligned).subspan(1));
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied, image);
}
