/*
 * Turns a sound call's flags and image pointer into either a parsed wave or a reason for refusal:
 * the flags are checked first, then the RIFF tag, then the whole image.
 */
#include "platform/SoundRequest.h"

#include "platform/MMSystem.h"

#include <cstring>

namespace {

constexpr DWORD kOfferedFlags = SND_ASYNC | SND_MEMORY | SND_NODEFAULT | SND_NOWAIT | SND_PURGE;

} // namespace

platform::SoundRequest platform::ReadSoundRequest(LPCSTR pszSound, DWORD fdwSound)
{
    if ((fdwSound & ~kOfferedFlags) != 0 || (fdwSound & (SND_MEMORY | SND_ASYNC)) != (SND_MEMORY | SND_ASYNC))
        return {std::nullopt, "flags that are not offered"};
    // No length comes with the image: its RIFF header gives the only one.
    const auto* image = reinterpret_cast<const std::uint8_t*>(pszSound);
    if (std::memcmp(image, "RIFF", 4) != 0)
        return {std::nullopt, "not a RIFF image"};
    // Little-endian, and the count leaves out the tag and itself, hence the 8 added below: bytes
    // 24 01 00 00 (hex) give 292, so the reader gets 300.
    const std::size_t riffSize = std::size_t(image[4]) | std::size_t(image[5]) << 8 | std::size_t(image[6]) << 16
        | std::size_t(image[7]) << 24;
    try {
        return {core::ReadRiffWave({image, riffSize + 8}), nullptr};
    } catch (const core::ParseError&) {
        return {std::nullopt, "an image the reader refuses"};
    }
}
