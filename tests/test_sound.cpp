// The sound service with a recording output in place of the audio sink,
// and the embedded commentary as the resource calls give it.
//
// The process is pointed at a sound server that does not exist, so the
// default output has no device whatever the machine has.
#include "platform/qt/Sound.h"
#include "platform/Resources.h"
#include "core/RiffWave.h"
#include "platform/qt/SoundModule.h"
#include "support/RecordingOutput.h"
#include "support/RiffBuilder.h"

#include <QByteArray>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLibraryInfo>
#include <QPointer>
#include <QResource>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

using namespace riff;

// 16-bit mono at 8000 Hz: a metadata chunk, fmt, an odd chunk, data, and
// a metadata chunk; the samples count up from 1, so where a read starts shows.
constexpr std::size_t kFrames = 1000;
constexpr std::size_t kDataOffset = 12 + 14 + 24 + 12 + 8;

Bytes testImage(std::uint16_t formatTag = 1)
{
    const Bytes fmt = fmtBody(formatTag, 1, 8000, 16);
    Bytes samples;
    for (std::size_t i = 1; i <= kFrames; ++i)
        put16(samples, std::uint32_t(i));

    Bytes body = {'W', 'A', 'V', 'E'};
    append(body, chunk("LIST", {'I', 'N', 'F', 'O', 'x', 'y'}));
    append(body, chunk("fmt ", fmt));
    append(body, chunk("junk", {1, 2, 3}));
    append(body, chunk("data", samples));
    append(body, chunk("LIST", {'I', 'N', 'F', 'O'}));
    Bytes image = {'R', 'I', 'F', 'F'};
    put32(image, std::uint32_t(body.size()));
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

QByteArray bytesAt(const Bytes& image, std::size_t offset, std::size_t n)
{
    return QByteArray(reinterpret_cast<const char*>(image.data() + offset), qsizetype(n));
}

const char* sound(const Bytes& image) { return reinterpret_cast<const char*>(image.data()); }

constexpr DWORD kPlay = SND_MEMORY | SND_ASYNC;

class PlaySound : public testing::Test {
protected:
    void SetUp() override { platform::SetSoundOutput(&output); }
    void TearDown() override { platform::SetSoundOutput(nullptr); }
    RecordingOutput output;
};

TEST_F(PlaySound, PlaysFromTheFirstSampleOutOfTheCallersMemory)
{
    Bytes image = testImage();
    ASSERT_EQ(PlaySoundA(sound(image), nullptr, kPlay), TRUE);
    ASSERT_TRUE(output.source);
    EXPECT_EQ(output.format.sampleRate, 8000);
    EXPECT_EQ(output.format.channels, 1);
    EXPECT_EQ(output.format.bitsPerSample, 16);

    // Not copied: a change to the caller's buffer is what gets played.
    image[kDataOffset + 100] = 0x5A;
    const QByteArray played = output.pull(1 << 20);
    EXPECT_EQ(played, bytesAt(image, kDataOffset, 2 * kFrames));
    EXPECT_TRUE(output.source->atEnd());
    PlaySoundA(nullptr, nullptr, SND_SYNC); // the caller stops before its buffer goes
}

TEST_F(PlaySound, ASecondPlayStopsTheFirstAndStartsAgainFromTheBeginning)
{
    const Bytes image = testImage();
    ASSERT_EQ(PlaySoundA(sound(image), nullptr, kPlay), TRUE);
    output.pull(kFrames); // halfway
    const QPointer<QIODevice> first = output.source;

    ASSERT_EQ(PlaySoundA(sound(image), nullptr, kPlay), TRUE);
    EXPECT_EQ(output.stops, 1);
    EXPECT_EQ(output.starts, 2);
    EXPECT_TRUE(first.isNull()) << "the first playback's source is still alive";
    EXPECT_EQ(output.pull(64), bytesAt(image, kDataOffset, 64));
    PlaySoundA(nullptr, nullptr, SND_SYNC);
}

TEST_F(PlaySound, StopReturnsOnlyWhenNothingReadsTheBuffer)
{
    auto image = std::make_unique<Bytes>(testImage());
    ASSERT_EQ(PlaySoundA(sound(*image), nullptr, kPlay), TRUE);
    const QPointer<QIODevice> source = output.source;
    output.pull(100);

    EXPECT_EQ(PlaySoundA(nullptr, nullptr, SND_SYNC), TRUE);
    EXPECT_EQ(output.stops, 1);
    EXPECT_TRUE(source.isNull());
    image.reset(); // the caller may free it now; a later read would be use after free
    QCoreApplication::processEvents();

    // Stopping when nothing plays is harmless and does not reach the output.
    EXPECT_EQ(PlaySoundA(nullptr, nullptr, SND_SYNC), TRUE);
    EXPECT_EQ(output.stops, 1);
}

TEST_F(PlaySound, RefusesWhatItCannotPlayAndPlaysNothing)
{
    const Bytes good = testImage();
    Bytes noData = good;
    noData[kDataOffset - 5] = '?'; // the data chunk's id "data" becomes "dat?"
    Bytes riffTooSmall = good; // the RIFF size ends inside the data chunk
    riffTooSmall[4] = std::uint8_t(kDataOffset);
    riffTooSmall[5] = 0;
    Bytes dataTooLarge = good;
    dataTooLarge[kDataOffset - 3] = 0x7F;
    Bytes notRiff = good;
    notRiff[0] = 'X';

    struct Case {
        const char* name;
        const Bytes& image;
        DWORD flags;
    };
    const Bytes floatFormat = testImage(3);
    const Case cases[] = {
        {"no data chunk", noData, kPlay},
        {"RIFF size inside data", riffTooSmall, kPlay},
        {"data larger than the image", dataTooLarge, kPlay},
        {"float samples", floatFormat, kPlay},
        {"not RIFF", notRiff, kPlay},
        {"synchronous play", good, SND_MEMORY},
        {"looping", good, kPlay | SND_LOOP},
        {"file name", good, SND_ASYNC | SND_FILENAME},
        {"resource", good, SND_ASYNC | SND_RESOURCE},
    };
    for (const Case& c : cases) {
        // A refused sound still ends the one that played.
        ASSERT_EQ(PlaySoundA(sound(good), nullptr, kPlay), TRUE);
        const int stops = output.stops;
        const int starts = output.starts;
        EXPECT_EQ(PlaySoundA(sound(c.image), nullptr, c.flags), FALSE) << c.name;
        EXPECT_EQ(output.starts, starts) << c.name;
        EXPECT_EQ(output.stops, stops + 1) << c.name;
        EXPECT_TRUE(output.source.isNull()) << c.name;
    }
}

TEST_F(PlaySound, AnOutputThatRefusesTheFormatLeavesNothingPlaying)
{
    const Bytes image = testImage();
    output.refuse = true;
    EXPECT_EQ(PlaySoundA(sound(image), nullptr, kPlay), FALSE);
    EXPECT_EQ(output.starts, 1);
    // Nothing plays, so the next stop has nothing to stop.
    EXPECT_EQ(PlaySoundA(nullptr, nullptr, SND_SYNC), TRUE);
    EXPECT_EQ(output.stops, 0);
}

// Directories where the sound module is not, or is something else: none,
// a file that is no library, a library without the module's entry.
class NoSoundModule : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dirs.isValid());
        for (const char* name : {"missing", "garbage", "foreign"})
            ASSERT_TRUE(QDir(dirs.path()).mkdir(name));
        QFile garbage(dirs.filePath("garbage/" KVSOUND_FILE));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("\x7f" "ELF but not really");
        garbage.close();
        const QString core = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6";
        ASSERT_TRUE(QFile::link(core, dirs.filePath("foreign/" KVSOUND_FILE))) << qPrintable(core);
    }
    std::vector<QString> noModule() const
    {
        return {dirs.filePath("missing"), dirs.filePath("garbage"), dirs.filePath("foreign")};
    }
    QTemporaryDir dirs;
};

TEST_F(NoSoundModule, NothingButTheRealModuleGivesAnOutput)
{
    EXPECT_EQ(platform::LoadSoundOutput(noModule()), nullptr);
    EXPECT_EQ(platform::LoadSoundOutput({}), nullptr);

    // Looked for past every directory that fails.
    std::vector<QString> dirsThenBuild = noModule();
    dirsThenBuild.push_back(KVSOUND_BUILD_DIR);
    const std::unique_ptr<platform::SoundOutput> output = platform::LoadSoundOutput(dirsThenBuild);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(platform::SoundModuleLoaded());
    // It refuses a format it cannot play; a playable one is taken without
    // waiting for the server (there is none here), and stopped at once.
    QBuffer source;
    source.open(QIODevice::ReadOnly);
    EXPECT_FALSE(output->start(core::WaveFormat{1, 8000, 24, 3}, &source));
    EXPECT_TRUE(output->start(core::WaveFormat{1, 8000, 16, 2}, &source));
    output->stop();
}

TEST_F(NoSoundModule, PlaySoundReturnsFalseWithoutAModule)
{
    platform::SetSoundOutput(nullptr);
    const Bytes image = testImage();
    platform::SetSoundModuleDirs(noModule());
    EXPECT_EQ(PlaySoundA(sound(image), nullptr, kPlay), FALSE);
    EXPECT_EQ(PlaySoundA(sound(image), nullptr, kPlay), FALSE) << "again";
    EXPECT_EQ(PlaySoundA(nullptr, nullptr, SND_SYNC), TRUE);
    // With the module, the sound is taken whether or not a server answers
    // later (none does here), and stopped again.
    platform::SetSoundModuleDirs({KVSOUND_BUILD_DIR});
    EXPECT_EQ(PlaySoundA(sound(image), nullptr, kPlay), TRUE);
    EXPECT_EQ(PlaySoundA(nullptr, nullptr, SND_SYNC), TRUE);
    platform::ReleaseSoundOutput();
}

// Whether [p, p + n) lies in a loaded segment of the program itself (the
// first object dl_iterate_phdr reports), not on the heap.
bool insideProgramImage(const void* p, std::size_t n)
{
    struct Query {
        std::uintptr_t begin, end;
        bool inside = false;
        bool first = true;
    } q{reinterpret_cast<std::uintptr_t>(p), reinterpret_cast<std::uintptr_t>(p) + n};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* q = static_cast<Query*>(data);
            if (!q->first)
                return 1;
            q->first = false;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto& ph = info->dlpi_phdr[i];
                const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
                if (ph.p_type == PT_LOAD && q->begin >= start && q->end <= start + ph.p_memsz)
                    q->inside = true;
            }
            return 1;
        },
        &q);
    return q.inside;
}

TEST(Resources, TheCommentaryIsAnUncompressedWaveInsideTheProgram)
{
    const HRSRC info = FindResourceA(HInstance, "SND_KOMENT", "WAVE");
    ASSERT_NE(info, nullptr);
    const HGLOBAL loaded = LoadResource(HInstance, info);
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(loaded));
    const DWORD size = SizeofResource(HInstance, info);
    ASSERT_NE(bytes, nullptr);

    const QResource qt(":/WAVE/SND_KOMENT");
    EXPECT_EQ(qt.compressionAlgorithm(), QResource::NoCompression);
    EXPECT_EQ(static_cast<const void*>(bytes), static_cast<const void*>(qt.data()));
    EXPECT_EQ(qint64(size), qt.size());
    EXPECT_TRUE(insideProgramImage(bytes, size));

    const auto wave = core::ReadRiffWave({bytes, size});
    EXPECT_EQ(wave.format, (core::WaveFormat{1, 44100, 16, 2}));
    const double seconds = double(wave.samples.size()) / 2 / 44100;
    EXPECT_GT(seconds, 15.0);
    EXPECT_LT(seconds, 19.0);
    // A complete image: its RIFF size accounts for every byte.
    EXPECT_EQ(std::size_t(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24) + 8, std::size_t(size));
    // The walker had work to do: something comes before fmt and after data.
    EXPECT_NE(std::memcmp(bytes + 12, "fmt ", 4), 0);
    EXPECT_LT(wave.samples.data() + wave.samples.size(), bytes + size);

    // Names are matched without regard to case, and each resource has one handle.
    EXPECT_EQ(FindResourceA(nullptr, "snd_koment", "wave"), info);
}

TEST(Resources, MissingOrCompressedResourcesGiveNullWithoutCrashing)
{
    EXPECT_EQ(FindResourceA(HInstance, "NO_SUCH_SOUND", "WAVE"), nullptr);
    EXPECT_EQ(FindResourceA(HInstance, nullptr, "WAVE"), nullptr);
    // Integer ids are looked up as "#n", never read as strings.
    EXPECT_EQ(FindResourceA(HInstance, reinterpret_cast<LPCSTR>(std::uintptr_t(101)), "WAVE"), nullptr);
    // A folder of the resource tree is no resource.
    EXPECT_EQ(FindResourceA(HInstance, "", "WAVE"), nullptr);
    EXPECT_EQ(LoadResource(HInstance, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_EQ(SizeofResource(HInstance, nullptr), 0u);
    // Another module holds nothing.
    int other;
    EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(&other), "SND_KOMENT", "WAVE"), nullptr);

    // The same recording compiled in compressed: found, with its real size,
    // but no bytes of its own to hand out.
    const HRSRC packed = FindResourceA(HInstance, "SND_KOMENT", "PACKED");
    ASSERT_NE(packed, nullptr);
    ASSERT_NE(QResource(":/PACKED/SND_KOMENT").compressionAlgorithm(), QResource::NoCompression);
    EXPECT_EQ(LoadResource(HInstance, packed), nullptr);
    EXPECT_EQ(SizeofResource(HInstance, packed), SizeofResource(HInstance, FindResourceA(HInstance, "SND_KOMENT", "WAVE")));
}

TEST(Heap, ZeroFilledBlocksThatCanBeFreed)
{
    const HANDLE heap = GetProcessHeap();
    ASSERT_NE(heap, nullptr);
    constexpr std::size_t n = 1 << 20;
    auto* zeroed = static_cast<std::uint8_t*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, n));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_TRUE(std::all_of(zeroed, zeroed + n, [](std::uint8_t b) { return b == 0; }));
    zeroed[n - 1] = 1; // all of it is writable (the sanitizer build checks)
    EXPECT_EQ(HeapFree(heap, 0, zeroed), TRUE);

    void* empty = HeapAlloc(heap, 0, 0);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(HeapFree(heap, 0, empty), TRUE);
    EXPECT_EQ(HeapFree(heap, 0, nullptr), TRUE);

    int notAHeap;
    EXPECT_EQ(HeapAlloc(&notAHeap, 0, 16), nullptr);
    EXPECT_EQ(HeapFree(&notAHeap, 0, nullptr), FALSE);
}

} // namespace

int main(int argc, char** argv)
{
    // No sound server: the default output must find no device.
    qputenv("PULSE_SERVER", "unix:/nonexistent/kvarlet-test/native");
    QCoreApplication app(argc, argv);
    // The module as built, not one installed on the machine.
    platform::SetSoundModuleDirs({QStringLiteral(KVSOUND_BUILD_DIR)});
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
