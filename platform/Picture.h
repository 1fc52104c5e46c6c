// TPicture: holds one graphic of any kind and loads it from a file image
// or a picture resource, telling the kind by content.
#pragma once

#include "platform/Graphics.h"

#include <functional>
#include <memory>
#include <span>
#include <string>

// Holds at most one graphic. Assign copies; OnChange tells the control
// that shows it (TImage watches it; the hover control deliberately not).
class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // Copies source's graphic; a null source empties this picture.
    void Assign(const TPicture* source);
    // Reads the picture resource of this name; the kind is told by content
    // (BMP, JPEG or placeable metafile). Throws EInvalidGraphic.
    void LoadFromResource(const String& name);
    // The same, from a file image already in memory.
    void LoadFromBytes(std::span<const std::uint8_t> bytes, const String& what);

    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // The bitmap inside, made at the given size if the picture holds none.
    TBitmap* Bitmap(int width, int height);

    std::function<void()> OnChange;

private:
    void Changed() const;
    std::unique_ptr<TGraphic> graphic_;
};

namespace platform {

// The picture resource at `path` ("pictures/NAME") as decoded when the
// program was built, as a bitmap or a JPEG picture; null when there is none
// or it is damaged, and the picture is decoded from its bytes (backend).
std::unique_ptr<TGraphic> PredecodedPicture(const std::string& path, bool jpeg);

} // namespace platform
