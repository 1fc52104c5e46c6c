// The pictures of the pixel-graphics backends (the browser's and Windows'),
// decoded at build time by the same decoders as the desktop's: resources
// beside the originals. These backends need no decoder of their own.
#include "platform/Picture.h"

#include "platform/PixelGraphics.h"
#include "platform/ResourceStore.h"

std::unique_ptr<TGraphic> platform::PredecodedPicture(const std::string& path, bool jpeg)
{
    PixelBuffer pixels;
    const auto decoded = platform::ResourceBytes(path + ".pixels");
    if (!decoded || !ReadPredecodedPixels(*decoded, pixels))
        return nullptr;
    if (jpeg)
        return JpegFromPixels(std::move(pixels));
    return BitmapFromPixels(std::move(pixels));
}
