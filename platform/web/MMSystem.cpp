/*
 * Plays a WAV image from memory by converting it to 16-bit samples for Web Audio. Each call first
 * stops the sound in play, so a call that then returns FALSE still silences it.
 */
#include "platform/MMSystem.h"

#include "core/RiffWave.h"
#include "platform/web/Dom.h"

#include <cstring>
#include <vector>

BOOL PlaySoundA(LPCSTR pszSound, HMODULE /*hmod*/, DWORD fdwSound)
{
    web::StopWave();
    if (!pszSound)
        return TRUE;
    if ((fdwSound & (SND_MEMORY | SND_ASYNC)) != (SND_MEMORY | SND_ASYNC)
        || (fdwSound & (SND_LOOP | SND_NOSTOP | SND_ALIAS | SND_FILENAME)))
        return FALSE;
    // No length is passed: the RIFF header's size is the image's.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pszSound);
    // The size field does not count the 8 bytes before its end: a value of 36 means an image of 44
    // bytes. The memcpy works at any alignment.
    std::uint32_t riffSize = 0;
    std::memcpy(&riffSize, bytes + 4, 4);
    const std::span<const std::uint8_t> image(bytes, std::size_t(riffSize) + 8);
    core::WaveImage wave;
    try {
        wave = core::ReadRiffWave(image);
    } catch (const std::exception&) {
        return FALSE;
    }
    // Samples as 16-bit for the audio graph.
    const int channels = wave.format.channels;
    std::vector<std::int16_t> samples;
    if (wave.format.bitsPerSample == 16) {
        samples.resize(wave.samples.size() / 2);
        std::memcpy(samples.data(), wave.samples.data(), samples.size() * 2);
    } else if (wave.format.bitsPerSample == 8) {
        // 8-bit samples are unsigned with silence at 128: 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512.
        for (std::uint8_t b : wave.samples)
            samples.push_back(static_cast<std::int16_t>((int(b) - 128) << 8));
    } else {
        return FALSE;
    }
    // The length is passed in frames, one sample for each channel.
    web::PlayWave(samples.data(), static_cast<int>(samples.size() / channels), channels,
                  static_cast<int>(wave.format.sampleRate));
    return TRUE;
}
