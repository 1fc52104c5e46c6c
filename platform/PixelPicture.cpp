#include "platform/Picture.h"

#include "core/PictureFormat.h"
#include "platform/ResourceStore.h"
#include "platform/Metafile.h"
#include "platform/PixelGraphics.h"

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    Changed();
}

void TPicture::Assign(const TPicture* source)
{
    graphic_ = source && source->graphic_ ? source->graphic_->Clone() : nullptr;
    Changed();
}

void TPicture::LoadFromResource(const String& name)
{
    const auto bytes = platform::ResourceBytes("pictures/" + name);
    if (!bytes)
        throw EInvalidGraphic("Picture resource " + name + " not found");
    // Bitmaps and JPEG pictures come decoded at build time, by the same
    // decoders as the desktop's; these backends need no decoder of their own.
    PixelBuffer pixels;
    if (const auto decoded = platform::ResourceBytes("pictures/" + name + ".pixels");
        decoded && ReadPredecodedPixels(*decoded, pixels)) {
        if (DetectPictureFormat(*bytes) == PictureFormat::Bitmap)
            SetGraphic(BitmapFromPixels(std::move(pixels)));
        else
            SetGraphic(JpegFromPixels(std::move(pixels)));
        return;
    }
    LoadFromBytes(*bytes, name);
}

void TPicture::LoadFromBytes(std::span<const std::uint8_t> bytes, const String& what)
{
    if (DetectPictureFormat(bytes) == PictureFormat::PlaceableMetafile) {
        SetGraphic(TMetafile::FromBytes(bytes));
        return;
    }
    throw EInvalidGraphic(what + ": only metafiles are drawn from their bytes here");
}

TBitmap* TPicture::Bitmap(int width, int height)
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get()))
        return bitmap;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    TBitmap* raw = bitmap.get();
    graphic_ = std::move(bitmap);
    Changed();
    return raw;
}

void TPicture::Changed() const
{
    if (OnChange)
        OnChange();
}
