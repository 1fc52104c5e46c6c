// Which kind of picture a file image holds, told by its first bytes as the
// picture loader does: bitmap ("BM"), JPEG (FF D8 FF) or placeable
// metafile (its 32-bit key).
#pragma once

#include <cstdint>
#include <span>

enum class PictureFormat { Unknown, Bitmap, Jpeg, PlaceableMetafile };

PictureFormat DetectPictureFormat(std::span<const std::uint8_t> bytes) noexcept;
