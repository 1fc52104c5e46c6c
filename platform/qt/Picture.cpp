#include "platform/Picture.h"

#include "core/PictureFormat.h"
#include "platform/Metafile.h"
#include "platform/qt/Graphics.h"

#include <QResource>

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
    const QString path = QString::fromStdString(":/pictures/" + name);
    QResource res(path);
    if (!res.isValid())
        throw EInvalidGraphic("Picture resource " + name + " not found");
    const QByteArray bytes = res.uncompressedData();
    const std::span picture(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    // Decoded when the program was built; the kind of graphic is still the
    // one the picture's own bytes tell.
    if (QImage pixels = PredecodedImage(path); !pixels.isNull()) {
        switch (DetectPictureFormat(picture)) {
        case PictureFormat::Bitmap: SetGraphic(BitmapFromImage(std::move(pixels))); return;
        case PictureFormat::Jpeg: SetGraphic(JpegFromImage(std::move(pixels))); return;
        default: break;
        }
    }
    LoadFromBytes(picture, "Picture resource " + name);
}

TBitmap* TPicture::Bitmap(int width, int height)
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get()))
        return bitmap;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    graphic_ = std::move(bitmap);
    Changed();
    return static_cast<TBitmap*>(graphic_.get());
}

void TPicture::Changed() const
{
    if (OnChange)
        OnChange();
}
