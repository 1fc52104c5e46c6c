// The placeable-metafile picture: parsed once by the pure reader, turned
// into Qt polygons and paths in the drawing's own window coordinates, and
// replayed through a window-to-destination transform.
#pragma once

#include "platform/Graphics.h"
#include "core/WmfReader.h"

#include <cstdint>
#include <memory>
#include <span>

class TMetafile : public TGraphic {
public:
    // Sized for the screen's pixels per inch. Throws EInvalidGraphic.
    static std::unique_ptr<TMetafile> FromBytes(std::span<const std::uint8_t> bytes);
    static std::unique_ptr<TMetafile> FromBytes(std::span<const std::uint8_t> bytes, int pixelsPerInch);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Maps the drawing's window onto dest; paints no background.
    void Draw(QPainter& painter, const QRect& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;

    const core::wmf::Metafile& Drawing() const;

private:
    struct Playback;
    TMetafile(std::shared_ptr<const Playback> playback, int pixelsPerInch);
    void Play(QPainter& painter, const QRect& dest) const;

    // Immutable after loading, so clones share it.
    std::shared_ptr<const Playback> playback_;
    int width_ = 0;
    int height_ = 0;
    // The drawing rendered at the last size drawn (GUI thread only).
    mutable QImage cache_;
};
