// The placeable-metafile picture in the browser: parsed once by the pure
// reader and rendered by the layer's own rasteriser at its pixel size, and
// again at the device's pixels where the page is scaled, so its lines stay
// sharp as on a desktop at 2x.
#pragma once

#include "core/WmfReader.h"
#include "platform/Graphics.h"

#include <memory>
#include <span>

class TMetafile : public TGraphic {
public:
    // Sized for the screen's pixels per inch. Throws EInvalidGraphic.
    static std::unique_ptr<TMetafile> FromBytes(std::span<const std::uint8_t> bytes);

    int Width() const override { return pixels_->width; }
    int Height() const override { return pixels_->height; }
    void Draw(PixelBuffer& target, int x, int y) const override;
    // The drawing played onto a transparent buffer of this size.
    PixelBuffer Render(int width, int height) const;
    std::unique_ptr<TGraphic> Clone() const override { return std::unique_ptr<TGraphic>(new TMetafile(*this)); }

private:
    TMetafile() = default;
    // Immutable once read and rendered, so clones share them.
    std::shared_ptr<const core::wmf::Metafile> drawing_;
    std::shared_ptr<const PixelBuffer> pixels_;
};
