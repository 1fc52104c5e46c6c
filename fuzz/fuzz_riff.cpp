// libFuzzer entry over the RIFF WAVE reader: any input either gives a
// playable format with samples lying inside the input in whole frames, or
// is refused with ParseError. Nothing else may escape.
#include "core/RiffWave.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> image(data, size);
    try {
        const core::WaveImage wave = core::ReadRiffWave(image);
        const auto& f = wave.format;
        const bool shapeOk = (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16)
            && f.blockAlign == f.channels * f.bitsPerSample / 8 && f.sampleRate >= 8000 && f.sampleRate <= 192000;
        const bool inside = wave.samples.empty()
            || (wave.samples.data() >= data + 12 && wave.samples.data() + wave.samples.size() <= data + size);
        if (!shapeOk || !inside || wave.samples.size() % f.blockAlign != 0)
            std::abort();
        // Touch every sample: ASan reports any that is not the input's.
        unsigned sum = 0;
        for (std::uint8_t b : wave.samples)
            sum += b;
        volatile unsigned sink = sum;
        (void)sink;
    } catch (const core::ParseError&) {
    }
    return 0;
}
