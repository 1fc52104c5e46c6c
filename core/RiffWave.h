// The RIFF WAVE reader: finds the format and the samples of a complete WAVE
// file image held in memory, by walking its chunk list. Plain C++ over a
// byte span, so it is tested and fuzzed without Qt.
#pragma once

#include "core/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

// Linear PCM as the sound output takes it. Only the shapes the reader
// accepts reach here: 1 or 2 channels, 8 (unsigned) or 16 (signed,
// little-endian) bits, 8,000 to 192,000 frames per second.
struct WaveFormat {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t blockAlign = 0; // bytes per frame: channels * bitsPerSample / 8
    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

struct WaveImage {
    WaveFormat format;
    // The payload of the `data` chunk inside the caller's image, cut to
    // whole frames. Not a copy: valid as long as the image is.
    std::span<const std::uint8_t> samples;
};

// Reads a complete RIFF WAVE image. Chunks may come in any order and
// unknown ones are skipped, odd-sized chunks are followed by a pad byte
// (which may be missing after the last chunk). Anything that cannot be
// played as it stands — a truncated image, a chunk running past the RIFF
// size or the image, a missing or repeated `fmt ` or `data`, a format other
// than 8/16-bit PCM with 1 or 2 channels — throws ParseError saying what
// and where. Bytes after the RIFF chunk are ignored.
WaveImage ReadRiffWave(std::span<const std::uint8_t> image);

} // namespace core
