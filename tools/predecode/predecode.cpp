// Decodes a picture at build time into the layer's pre-decoded pixel
// resource (platform/Graphics.h, PredecodedImage), so that start-up neither
// loads an image plugin nor runs a decoder. It decodes exactly as the layer
// does at run time, so the pixels are the same:
//
//   kv_predecode picture|icon INPUT OUTPUT
//
// "picture": the layer's pictures, 32-bit RGB. "icon": premultiplied ARGB,
// the form a window icon's pixmap keeps.
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

void PutU32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4 || (std::strcmp(argv[1], "picture") != 0 && std::strcmp(argv[1], "icon") != 0)) {
        std::fprintf(stderr, "usage: kv_predecode picture|icon INPUT OUTPUT\n");
        return 2;
    }
    const bool icon = std::strcmp(argv[1], "icon") == 0;
    QImageReader reader(QString::fromLocal8Bit(argv[2]));
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "kv_predecode: %s: %s\n", argv[2], qPrintable(reader.errorString()));
        return 1;
    }
    if (icon)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    else
        image = image.convertToFormat(QImage::Format_RGB32);

    QByteArray out("KVPIXELS");
    PutU32(out, static_cast<std::uint32_t>(image.width()));
    PutU32(out, static_cast<std::uint32_t>(image.height()));
    PutU32(out, static_cast<std::uint32_t>(image.format()));
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    QFile file(QString::fromLocal8Bit(argv[3]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "kv_predecode: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
