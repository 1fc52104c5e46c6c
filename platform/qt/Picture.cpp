// The desktop's pictures decoded at build time: Qt resources beside the
// originals (tools/predecode).
#include "platform/Picture.h"

#include "platform/qt/Graphics.h"

std::unique_ptr<TGraphic> platform::PredecodedPicture(const std::string& path, bool jpeg)
{
    QImage pixels = PredecodedImage(QString::fromStdString(":/" + path));
    if (pixels.isNull())
        return nullptr;
    if (jpeg)
        return JpegFromImage(std::move(pixels));
    return BitmapFromImage(std::move(pixels));
}
