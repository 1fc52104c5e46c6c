// The placeable-metafile picture: parsed once by the core's reader, sized
// for the screen's pixels per inch, and played by each backend its own way
// onto the rectangle it is drawn in (platform/MetafilePlay.h says how its
// windows map and how wide its pens are, for every backend alike).
#pragma once

#include "core/WmfReader.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <memory>
#include <span>

class TMetafile : public TGraphic {
public:
    ~TMetafile() override;
    // Sized for the screen's pixels per inch. Throws EInvalidGraphic.
    static std::unique_ptr<TMetafile> FromBytes(std::span<const std::uint8_t> bytes);
    static std::unique_ptr<TMetafile> FromBytes(std::span<const std::uint8_t> bytes, int pixelsPerInch);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Maps the drawing's window onto dest; paints no background.
    void Draw(platform::Surface& surface, const TRect& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;

    const core::wmf::Metafile& Drawing() const;

    // What the backend made of the drawing to play it (immutable once read,
    // so clones share it) and what it keeps between drawings.
    struct Native;
    Native& NativePart() const { return *native_; }

private:
    explicit TMetafile(std::unique_ptr<Native> native, int width, int height);
    std::unique_ptr<Native> native_;
    int width_ = 0;
    int height_ = 0;
};
