/*
 * Turns a sound request into interleaved 16-bit samples and hands them to the page's audio,
 * replacing whatever was playing.
 */
#include "platform/MMSystem.h"

#include "core/RiffWave.h"
#include "platform/SoundRequest.h"
#include "platform/web/Dom.h"

#include <cstring>
#include <vector>

BOOL PlaySoundA(LPCSTR pszSound, HMODULE /*hmod*/, DWORD fdwSound)
{
    // Comes before every check, so a refused request also silences the previous wave.
    web::StopWave();
    if (!pszSound)
        return TRUE;
    const platform::SoundRequest request = platform::ReadSoundRequest(pszSound, fdwSound);
    if (!request.wave)
        return FALSE;
    const core::WaveImage& wave = *request.wave;
    // Samples as 16-bit for the audio graph.
    const int channels = wave.format.channels;
    std::vector<std::int16_t> samples;
    if (wave.format.bitsPerSample == 16) {
        // Halving rounds down, so an odd last byte is left out.
        samples.resize(wave.samples.size() / 2);
        std::memcpy(samples.data(), wave.samples.data(), samples.size() * 2);
    } else if (wave.format.bitsPerSample == 8) {
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0, 255 becomes
        // 32512.
        for (std::uint8_t b : wave.samples)
            samples.push_back(static_cast<std::int16_t>((int(b) - 128) << 8));
    } else {
        return FALSE;
    }
    web::PlayWave(samples.data(), static_cast<int>(samples.size() / channels), channels,
                  static_cast<int>(wave.format.sampleRate));
    return TRUE;
}
