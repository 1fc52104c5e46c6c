/*
 * Parses a WAVE image in two stages. ReadRiffWave first walks the chunk list and merely notes
 * where the 'fmt ' and 'data' bodies lie; once the walk is over it has readFormat decode the one,
 * then uses the resulting frame size to trim the other. Decoding waits until then because 'data'
 * may come before 'fmt '. The chunks found are views into the caller's bytes, and each carries its
 * header's offset so that a ParseError can name the place.
 */
#include "core/RiffWave.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace core {

namespace {

constexpr std::uint16_t kFormatPcm = 0x0001;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kMinRate = 8000;
constexpr std::uint32_t kMaxRate = 192000;

// KSDATAFORMAT_SUBTYPE_PCM as it lies in the file (GUID fields little-endian).
constexpr std::array<std::uint8_t, 16> kPcmSubformat = {
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool is(std::span<const std::uint8_t> id, std::string_view name)
{
    // The lengths are compared first because std::equal takes its end from id alone and would read
    // past a shorter name.
    return id.size() == name.size() && std::equal(id.begin(), id.end(), name.begin(),
                                                   [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
}

// A chunk identifier for messages: quoted, with unprintable bytes as '?'.
std::string quoted(std::span<const std::uint8_t> id)
{
    std::string s = "'";
    for (std::uint8_t b : id)
        s += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '?';
    return s + "'";
}

std::string num(std::uint64_t v) { return std::to_string(v); }

// Writes one digit per four bits, highest first, so leading zeros stay: 3 becomes 0x0003.
std::string hex4(std::uint16_t v)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[v >> 12] + digits[(v >> 8) & 15] + digits[(v >> 4) & 15] + digits[v & 15];
}

struct Chunk {
    std::span<const std::uint8_t> body;
    std::size_t offset; // of the chunk header, for messages
};

WaveFormat readFormat(const Chunk& fmt)
{
    const std::string where = "'fmt ' chunk at offset " + num(fmt.offset);
    // The fields read below take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    if (fmt.body.size() < 16)
        throw ParseError(where + " has " + num(fmt.body.size()) + " bytes, 16 are needed");

    ByteReader r(fmt.body);
    const std::uint16_t tag = r.u16();
    WaveFormat f;
    f.channels = r.u16();
    f.sampleRate = r.u32();
    const std::uint32_t byteRate = r.u32();
    f.blockAlign = r.u16();
    f.bitsPerSample = r.u16();

    if (tag == kFormatExtensible) {
        // The 16 basic bytes are followed by 2 for cbSize, 2 for the valid bits, 4 for the channel
        // mask and 16 for the subformat, 40 together.
        if (fmt.body.size() < 40)
            throw ParseError(where + ": extensible format needs 40 bytes, it has " + num(fmt.body.size()));
        r.skip(2); // cbSize: the 22 bytes read below are all that is needed
        const std::uint16_t validBits = r.u16();
        r.skip(4); // channel mask: 1 or 2 channels play as mono or left/right anyway
        const auto sub = r.bytes(16, "subformat");
        if (!std::equal(sub.begin(), sub.end(), kPcmSubformat.begin()))
            throw ParseError(where + ": unsupported extensible subformat (only PCM is played)");
        // WaveFormat has a single field for the sample size, so 12 valid bits in a 16-bit sample
        // could not be passed on.
        if (validBits != f.bitsPerSample)
            throw ParseError(where + ": unsupported " + num(validBits) + " valid bits in " + num(f.bitsPerSample)
                             + "-bit samples");
    } else if (tag != kFormatPcm) {
        throw ParseError(where + ": unsupported format tag " + hex4(tag) + " (only PCM, tag 1, is played)");
    }

    if (f.channels != 1 && f.channels != 2)
        throw ParseError(where + ": unsupported channel count " + num(f.channels) + " (1 or 2 are played)");
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        throw ParseError(where + ": unsupported sample size of " + num(f.bitsPerSample) + " bits (8 or 16 are played)");
    if (f.sampleRate < kMinRate || f.sampleRate > kMaxRate)
        throw ParseError(where + ": unsupported sample rate " + num(f.sampleRate) + " (" + num(kMinRate) + " to "
                         + num(kMaxRate) + " are played)");
    // The checks above leave only 1, 2 or 4 here; 16-bit stereo gives 2 * (16 / 8) = 4.
    const std::uint32_t frameBytes = f.channels * (f.bitsPerSample / 8u);
    // Equality also guarantees that blockAlign is not zero, which ReadRiffWave relies on when it
    // divides by it.
    if (f.blockAlign != frameBytes)
        throw ParseError(where + ": block alignment " + num(f.blockAlign) + " does not match " + num(f.channels)
                         + " channel(s) of " + num(f.bitsPerSample) + " bits");
    // The product fits 32 bits because the rate has already been limited: at most 192000 * 4 =
    // 768000.
    if (byteRate != f.sampleRate * frameBytes)
        throw ParseError(where + ": " + num(byteRate) + " bytes per second does not match " + num(f.sampleRate)
                         + " frames of " + num(frameBytes) + " bytes");
    return f;
}

} // namespace

WaveImage ReadRiffWave(std::span<const std::uint8_t> image)
{
    if (image.size() < 12)
        throw ParseError("truncated image: a RIFF WAVE header takes 12 bytes, the image has " + num(image.size()));

    ByteReader file(image);
    const auto riffId = file.bytes(4);
    if (!is(riffId, "RIFF"))
        throw ParseError("not a RIFF image: it starts with " + quoted(riffId));
    const std::uint32_t riffSize = file.u32();
    const auto form = file.bytes(4);
    if (!is(form, "WAVE"))
        throw ParseError("not a WAVE image: the RIFF form type is " + quoted(form));
    // The RIFF size counts from byte 8 on and so includes the form type. A smaller one would put
    // the end of the RIFF chunk before offset 12, where the walk starts.
    if (riffSize < 4)
        throw ParseError("RIFF size " + num(riffSize) + " cannot even hold the form type");
    // In 64 bits: with a 32-bit size_t (WebAssembly) the sum would wrap.
    const std::uint64_t riffEnd = std::uint64_t(riffSize) + 8;
    // Past this check riffEnd is no larger than image.size(), so narrowing it to size_t below
    // loses nothing.
    if (riffEnd > image.size())
        throw ParseError("truncated image: the RIFF size says " + num(riffEnd) + " bytes, the image has "
                         + num(image.size()));

    // The walk stays inside the RIFF chunk; whatever follows it is not ours.
    ByteReader chunks(image.first(static_cast<std::size_t>(riffEnd)));
    chunks.seek(12);
    std::optional<Chunk> fmt, data;
    while (!chunks.atEnd()) {
        // The walked span starts where the image does, so this position is also an offset into the
        // whole image and can be set against image.size() below.
        const std::size_t at = chunks.position();
        if (chunks.remaining() < 8)
            throw ParseError("truncated chunk header at offset " + num(at) + ": " + num(chunks.remaining())
                             + " byte(s) left of the RIFF chunk");
        const auto id = chunks.bytes(4);
        const std::uint32_t size = chunks.u32();
        if (size > chunks.remaining()) {
            // Tells two causes apart. In a 100-byte image whose RIFF chunk ends at 60, a chunk at
            // 36 has 16 bytes left for its body. Declaring 40 ends it at 84, inside the image, so
            // the RIFF size is blamed; declaring 60 ends it at 104, and the message reports 100 -
            // 36 - 8 = 56 bytes there.
            if (std::uint64_t(at) + 8 + size > image.size()) {
                if (is(id, "data"))
                    throw ParseError("'data' chunk at offset " + num(at) + " is larger than the image: " + num(size)
                                     + " bytes declared, " + num(image.size() - at - 8) + " there");
                throw ParseError("chunk " + quoted(id) + " at offset " + num(at) + " runs past the end of the image: "
                                 + num(size) + " bytes declared, " + num(image.size() - at - 8) + " there");
            }
            throw ParseError("RIFF size " + num(riffSize) + " ends inside chunk " + quoted(id) + " at offset " + num(at)
                             + " (" + num(size) + " bytes)");
        }
        const Chunk chunk{chunks.bytes(size), at};
        // Odd chunks are padded to even; writers often leave out the pad of
        // the last one, which does no harm.
        if (size % 2 != 0 && !chunks.atEnd())
            chunks.skip(1);

        if (is(id, "fmt ")) {
            if (fmt)
                throw ParseError("second 'fmt ' chunk at offset " + num(at) + " (the first is at " + num(fmt->offset) + ")");
            fmt = chunk;
        } else if (is(id, "data")) {
            if (data)
                throw ParseError("second 'data' chunk at offset " + num(at) + " (the first is at " + num(data->offset)
                                 + ")");
            data = chunk;
        }
    }
    if (!fmt)
        throw ParseError("no 'fmt ' chunk in the image");
    // A 'data' chunk of zero length passes, since the optional is set all the same; the samples
    // are then an empty span.
    if (!data)
        throw ParseError("no 'data' chunk in the image");

    WaveImage wave;
    // The format has to be read before the samples are cut, as blockAlign is the divisor: with
    // 4-byte frames, 1003 bytes leave a remainder of 3 and 1000 are kept.
    wave.format = readFormat(*fmt);
    // A partial frame at the end cannot be played; leave it out.
    wave.samples = data->body.first(data->body.size() - data->body.size() % wave.format.blockAlign);
    return wave;
}

} // namespace core
