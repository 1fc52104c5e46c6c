// The browser's pictures decoded at build time, by the same decoders as the
// desktop's: the page's files beside the originals. The browser needs no
// decoder of its own.
#include "platform/Picture.h"

#include "platform/ResourceStore.h"
#include "platform/web/Graphics.h"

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
