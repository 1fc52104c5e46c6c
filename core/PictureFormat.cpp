/*
 * Checks the span's length before looking at its bytes, so even an empty one is read within bounds
 * and comes out as Unknown.
 */
#include "core/PictureFormat.h"

#include "core/WmfReader.h"

PictureFormat DetectPictureFormat(std::span<const std::uint8_t> bytes) noexcept
{
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return PictureFormat::Bitmap;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return PictureFormat::Jpeg;
    if (core::wmf::IsPlaceable(bytes))
        return PictureFormat::PlaceableMetafile;
    return PictureFormat::Unknown;
}
