// The seam between the sound service and the audio output it plays on: the
// output in the sound module, or a test's own. Plain types only, so that
// neither side needs the other's libraries.
#pragma once

class QIODevice;
namespace core {
struct WaveFormat;
}

namespace platform {

// Where PlaySoundA sends the samples: the default audio output, which the
// sound module (SoundModule.h) makes on the first sound, unless a test
// installs its own. No libpulse type crosses this interface.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts pulling the samples from source, from its first byte, on any
    // thread (never while the caller uses source), and returns without
    // waiting for a device or server: one that fails or does not answer
    // later plays nothing. Returns false, keeping no reference to source,
    // when it cannot play the format at all.
    virtual bool start(const core::WaveFormat& format, QIODevice* source) = 0;
    // Stops playing at once, without waiting for a device or server; when
    // it returns, source is not read any more.
    virtual void stop() = 0;
};

} // namespace platform
