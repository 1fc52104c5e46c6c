// The RIFF WAVE reader over small hand-built images: what it finds in good
// ones, and that every kind of bad one is refused with a message that says
// what is wrong.
#include "core/RiffWave.h"
#include "support/RiffBuilder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using core::ParseError;
using core::ReadRiffWave;
using core::WaveFormat;

namespace {

using namespace riff;

// A PCM "fmt " chunk takes 24 bytes, an 8-byte header and a 16-byte body. After the 12 bytes of
// the RIFF header, a data chunk right behind it therefore starts at offset 36 and its samples at
// 44, the numbers that recur in the tables below.
Bytes pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) { return chunk("fmt ", fmtBody(1, channels, rate, bits)); }

// WAVE_FORMAT_EXTENSIBLE with the given subformat code (1 = PCM, 3 = float).
Bytes extensible(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint16_t subformat)
{
    Bytes b = fmtBody(0xFFFE, channels, rate, bits);
    // The 22 counts the bytes that follow it: 2 for the valid bits, 4 for the channel mask and 16
    // for the subformat. With the 16 plain format bytes and this field itself the body comes to 40
    // bytes, and the chunk to 48.
    put16(b, 22);
    put16(b, bits);
    // The speaker mask: 3 is front left plus front right, 4 the front centre, used here for any
    // channel count other than two.
    put32(b, channels == 2 ? 3 : 4);
    put16(b, subformat);
    for (std::uint8_t g : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        b.push_back(g);
    return chunk("fmt ", b);
}

// Byte i holds 0x40 + i, so samples taken from the wrong offset show up as wrong values. A shorter
// run is a prefix of a longer one, which lets a test compare what is left of a chunk after a
// partial frame is dropped.
Bytes samples(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(0x40 + i);
    return b;
}

Bytes data(std::size_t n) { return chunk("data", samples(n)); }

// "RIFF", size, "WAVE" and the chunks; riffSize overrides the size field.
Bytes riff(std::initializer_list<Bytes> chunks, std::optional<std::uint32_t> riffSize = {})
{
    // The body is built first because the size field counts the form type and the chunks, but not
    // the 8 bytes in front of them. With pcm and data(8) it is 4 + 24 + 16 = 44, in an image of 52
    // bytes.
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b = {'R', 'I', 'F', 'F'};
    put32(b, riffSize.value_or(std::uint32_t(body.size())));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Works on its own copy, so the caller's image stays whole. n must not exceed the size: resize
// would then append zeros instead of cutting.
Bytes cut(Bytes b, std::size_t n)
{
    b.resize(n);
    return b;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kList = chunk("LIST", {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 4, 0, 0, 0, 'K', 'v', 'a', 0});
const Bytes kOdd = chunk("junk", {1, 2, 3}); // 3 bytes and a pad byte

// The last value is the bytes per frame: 1 channel times 16 bits is 2 bytes.
const WaveFormat kMono16{1, 44100, 16, 2};

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "8-bit stereo
// 22050" becomes "8_bit_stereo_22050". Names must also stay unique within a suite, so two cases
// may not differ in punctuation alone. The cast matters because isalnum is undefined for negative
// char values.
template <class Case>
std::string testName(const testing::TestParamInfo<Case>& info)
{
    std::string n;
    for (const char* c = info.param.name; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
}

struct Good {
    const char* name;
    Bytes image;
    WaveFormat format;
    std::size_t offset; // of the first sample in the image
    std::size_t size;   // of the samples
};

std::vector<Good> goodImages()
{
    // Offsets are sums of what lies before the samples. With metadata all around: 12 for the RIFF
    // header, 24 for kList, 24 for fmt, 12 for the padded kOdd and 8 for the data header, 80 in
    // all. The partial-frame case holds 10 bytes at 4 per frame, so 8 are expected.
    return {
        {"fmt then data", riff({pcm(1, 44100, 16), data(8)}), kMono16, 44, 8},
        {"data before fmt", riff({data(8), pcm(1, 44100, 16)}), kMono16, 20, 8},
        {"metadata before, between and after", riff({kList, pcm(1, 44100, 16), kOdd, data(8), kList}), kMono16,
         12 + 24 + 24 + 12 + 8, 8},
        {"odd chunk padded before data", riff({pcm(1, 44100, 16), kOdd, data(4)}), kMono16, 36 + 12 + 8, 4},
        {"odd last chunk without its pad", riff({pcm(1, 44100, 16), data(6), chunk("junk", {9}, {}, false)}), kMono16,
         44, 6},
        {"bytes after the RIFF chunk", riff({pcm(1, 44100, 16), data(8)}) + Bytes{'x', 'y', 'z'}, kMono16, 44, 8},
        {"8-bit stereo 22050", riff({pcm(2, 22050, 8), data(6)}), {2, 22050, 8, 2}, 44, 6},
        {"16-bit stereo, partial frame left out", riff({pcm(2, 48000, 16), data(10)}), {2, 48000, 16, 4}, 44, 8},
        {"extensible PCM", riff({extensible(2, 48000, 16, 1), data(8)}), {2, 48000, 16, 4}, 12 + 48 + 8, 8},
        {"empty data", riff({pcm(1, 8000, 8), data(0)}), {1, 8000, 8, 1}, 44, 0},
    };
}

class GoodImage : public testing::TestWithParam<Good> {};

TEST_P(GoodImage, FindsFormatAndSamplesInPlace)
{
    const Good& g = GetParam();
    // The result points into g.image, which must outlive it; the parameter does. For "empty data"
    // the expected pointer is still offset 44, which there is the very end of the image.
    const auto wave = ReadRiffWave(g.image);
    EXPECT_EQ(wave.format, g.format);
    // The samples are the caller's bytes, not a copy.
    EXPECT_EQ(wave.samples.data(), g.image.data() + g.offset);
    EXPECT_EQ(wave.samples.size(), g.size);
    EXPECT_EQ(Bytes(wave.samples.begin(), wave.samples.end()), samples(g.size));
}

INSTANTIATE_TEST_SUITE_P(RiffWave, GoodImage, testing::ValuesIn(goodImages()), testName<Good>);

struct Bad {
    const char* name;
    Bytes image;
    // Matched as a substring, so a case pins the cause and its numbers but leaves the rest of the
    // wording free.
    const char* message; // a part of the error message
};

std::vector<Bad> badImages()
{
    const Bytes good = riff({pcm(1, 44100, 16), data(8)});
    // Each image breaks one rule and keeps the others, so that the expected check is the one that
    // answers. The alignment and byte rate cases, for example, keep the leading format bytes and
    // replace just the tail. Size 45 claims 53 bytes of a 52-byte image, while 40 ends at offset
    // 48, inside the samples at 44 to 52. The size near 4 GiB guards against overflow: in 32 bits,
    // 44 + 0xFFFFFFFF wraps to 43 and would seem to fit.
    return {
        {"empty", {}, "truncated image: a RIFF WAVE header takes 12 bytes, the image has 0"},
        {"header cut", cut(good, 11), "truncated image"},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X'} + cut(Bytes(good.begin() + 4, good.end()), 40), "not a RIFF image: it starts with 'RIFX'"},
        {"not WAVE", cut(good, 8) + Bytes{'A', 'V', 'I', ' '} + Bytes(good.begin() + 12, good.end()), "form type is 'AVI '"},
        {"RIFF size below the form type", riff({}, 3), "RIFF size 3 cannot even hold the form type"},
        {"cut inside data", cut(good, 48), "truncated image: the RIFF size says 52 bytes, the image has 48"},
        {"cut after fmt", cut(good, 36), "truncated image"},
        {"RIFF size one past the image", riff({pcm(1, 44100, 16), data(8)}, 45), "truncated image"},
        {"data larger than the image", riff({pcm(1, 44100, 16), chunk("data", samples(8), 9)}),
         "'data' chunk at offset 36 is larger than the image: 9 bytes declared, 8 there"},
        {"data size near 4 GiB", riff({pcm(1, 44100, 16), chunk("data", samples(8), 0xFFFFFFFF)}), "larger than the image"},
        {"metadata chunk past the end", riff({kList, chunk("junk", {1, 2}, 100), pcm(1, 44100, 16), data(8)}),
         "chunk 'junk' at offset 36 runs past the end of the image"},
        {"RIFF size ends inside a chunk", riff({pcm(1, 44100, 16), data(8)}, 40), "RIFF size 40 ends inside chunk 'data' at offset 36"},
        {"stray bytes at the RIFF end", riff({pcm(1, 44100, 16), data(8), Bytes{'j', 'u', 'n', 'k', 1}}),
         "truncated chunk header at offset 52: 5 byte(s) left"},
        {"no fmt", riff({kList, data(8)}), "no 'fmt ' chunk"},
        {"no data", riff({pcm(1, 44100, 16), kList}), "no 'data' chunk"},
        {"only the form type", riff({}), "no 'fmt ' chunk"},
        {"two fmt", riff({pcm(1, 44100, 16), pcm(2, 44100, 16), data(8)}), "second 'fmt ' chunk at offset 36"},
        {"two data", riff({pcm(1, 44100, 16), data(8), data(8)}), "second 'data' chunk at offset 52"},
        {"short fmt", riff({chunk("fmt ", cut(fmtBody(1, 1, 44100, 16), 14)), data(8)}), "has 14 bytes, 16 are needed"},
        {"float", riff({chunk("fmt ", fmtBody(3, 1, 44100, 32)), data(8)}), "unsupported format tag 0x0003"},
        {"ADPCM", riff({chunk("fmt ", fmtBody(2, 1, 44100, 4)), data(8)}), "unsupported format tag 0x0002"},
        {"24-bit", riff({pcm(1, 44100, 24), data(6)}), "unsupported sample size of 24 bits"},
        {"no channels", riff({pcm(0, 44100, 16), data(8)}), "unsupported channel count 0"},
        {"six channels", riff({pcm(6, 44100, 16), data(12)}), "unsupported channel count 6"},
        {"rate 0", riff({pcm(1, 0, 16), data(8)}), "unsupported sample rate 0"},
        {"rate 1 MHz", riff({pcm(1, 1000000, 16), data(8)}), "unsupported sample rate 1000000"},
        {"block alignment wrong", riff({chunk("fmt ", cut(fmtBody(1, 1, 44100, 16), 12) + Bytes{4, 0, 16, 0}), data(8)}),
         "block alignment 4 does not match 1 channel(s) of 16 bits"},
        {"byte rate wrong", riff({chunk("fmt ", cut(fmtBody(1, 1, 44100, 16), 8) + Bytes{0, 0, 0, 0, 2, 0, 16, 0}), data(8)}),
         "0 bytes per second does not match 44100 frames of 2 bytes"},
        {"extensible float", riff({extensible(1, 44100, 32, 3), data(8)}), "unsupported extensible subformat"},
        {"extensible too short", riff({chunk("fmt ", fmtBody(0xFFFE, 1, 44100, 16) + Bytes{0, 0}), data(8)}),
         "extensible format needs 40 bytes"},
    };
}

class BadImage : public testing::TestWithParam<Bad> {};

TEST_P(BadImage, IsRefusedWithAClearMessage)
{
    const Bad& b = GetParam();
    // A plain try block instead of EXPECT_THROW, because the message has to be examined too. FAIL
    // records the failure and returns, so it never reaches the catch.
    try {
        ReadRiffWave(b.image);
        FAIL() << "accepted";
    } catch (const ParseError& e) {
        EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(RiffWave, BadImage, testing::ValuesIn(badImages()), testName<Bad>);

// Every prefix of a good image is refused: its RIFF size says the image is
// longer, and the reader never looks at the bytes it was not given (the
// sanitizer build would catch it).
TEST(RiffWave, EveryTruncationIsRefused)
{
    const Bytes image = riff({kList, pcm(2, 22050, 16), kOdd, data(16), kList});
    // Each prefix is copied into a vector of exactly n bytes, so a read past n leaves the
    // allocation instead of landing in the rest of the image.
    for (std::size_t n = 0; n < image.size(); ++n)
        EXPECT_THROW(ReadRiffWave(Bytes(image.begin(), image.begin() + std::ptrdiff_t(n))), ParseError) << n << " bytes";
    // The control: the uncut image loads, so the refusals above come from the cutting alone.
    EXPECT_NO_THROW(ReadRiffWave(image));
}

} // namespace
