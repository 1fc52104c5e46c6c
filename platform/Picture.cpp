// What a picture does alike on every backend: holding one graphic, telling
// its kind by content and reading it from a picture resource. The decoders,
// and the pictures decoded at build time, are the backend's.
#include "platform/Picture.h"

#include "core/PictureFormat.h"
#include "platform/Metafile.h"
#include "platform/ResourceStore.h"

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    Changed();
}

void TPicture::Assign(const TPicture* source)
{
    graphic_ = (source && source->graphic_) ? source->graphic_->Clone() : nullptr;
    Changed();
}

void TPicture::LoadFromBytes(std::span<const std::uint8_t> bytes, const String& what)
{
    try {
        switch (DetectPictureFormat(bytes)) {
        case PictureFormat::Bitmap: graphic_ = TBitmap::FromBytes(bytes); break;
        case PictureFormat::Jpeg: graphic_ = TJPEGImage::FromBytes(bytes); break;
        case PictureFormat::PlaceableMetafile: graphic_ = TMetafile::FromBytes(bytes); break;
        case PictureFormat::Unknown: throw EInvalidGraphic("Unknown picture format");
        }
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(what + ": " + e.Message);
    }
    Changed();
}

void TPicture::LoadFromResource(const String& name)
{
    const std::string path = "pictures/" + name;
    // In place where the store has the bytes so; else a copy.
    std::optional<std::string> copy;
    std::optional<std::span<const std::uint8_t>> bytes = platform::ResourceBytes(path);
    if (!bytes && (copy = platform::ResourceText(path)))
        bytes = std::span(reinterpret_cast<const std::uint8_t*>(copy->data()), copy->size());
    if (!bytes)
        throw EInvalidGraphic("Picture resource " + name + " not found");
    // Decoded when the program was built; the kind of graphic is still the
    // one the picture's own bytes tell.
    const PictureFormat format = DetectPictureFormat(*bytes);
    if (format == PictureFormat::Bitmap || format == PictureFormat::Jpeg)
        if (auto decoded = platform::PredecodedPicture(path, format == PictureFormat::Jpeg)) {
            SetGraphic(std::move(decoded));
            return;
        }
    LoadFromBytes(*bytes, "Picture resource " + name);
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
