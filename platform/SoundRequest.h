// Layer-internal: what a PlaySoundA call asks, read the same way on every
// backend (platform/MMSystem.h says what is offered); each backend plays
// the samples its own way.
#pragma once

#include "core/RiffWave.h"
#include "platform/WinTypes.h"

#include <optional>

namespace platform {

struct SoundRequest {
    // The image to play; nothing when the call is refused.
    std::optional<core::WaveImage> wave;
    // Why it was refused, for the backend's log.
    const char* refusal = nullptr;
};

// pszSound is not null. Refused: flags the layer does not offer, a call
// that is not SND_MEMORY | SND_ASYNC, an image that is no RIFF WAVE image
// the reader takes.
SoundRequest ReadSoundRequest(LPCSTR pszSound, DWORD fdwSound);

} // namespace platform
