#include "platform/MMSystem.h"

#include "platform/qt/Sound.h"

#include "platform/SoundRequest.h"

#include "core/RiffWave.h"
#include "platform/qt/SoundModule.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcSound, "kvarlet.sound", QtWarningMsg)

// A read-only device over samples that stay in the caller's memory, so that
// playing copies nothing up front. Unbuffered, so pos() is where the next
// read starts. The output reads it on a thread of its own, never at the same
// time as this thread touches it.
class SpanDevice final : public QIODevice {
public:
    explicit SpanDevice(std::span<const std::uint8_t> bytes) : bytes_(bytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(bytes_.size()); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::clamp<qint64>(size() - pos(), 0, std::max<qint64>(maxSize, 0));
        if (n > 0)
            std::memcpy(data, bytes_.data() + pos(), static_cast<std::size_t>(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::span<const std::uint8_t> bytes_;
};

struct Player {
    platform::SoundOutput* installed = nullptr; // a test's output, not owned
    std::unique_ptr<platform::SoundOutput> defaultOutput; // from the sound module
    bool defaultTried = false; // the module is looked for once
    std::vector<QString> moduleDirs; // empty: the defaults
    platform::SoundOutput* playingOn = nullptr;
    std::unique_ptr<SpanDevice> source;
    bool cleanupRegistered = false;
};

Player& player()
{
    static Player p;
    return p;
}

void stopPlayback()
{
    Player& p = player();
    if (p.playingOn != nullptr) {
        p.playingOn->stop();
        p.playingOn = nullptr;
    }
    p.source.reset();
}

void releaseAtQuit()
{
    platform::ReleaseSoundOutput();
    player().cleanupRegistered = false;
}

// The output's thread reads the source, a Qt object: both must go before
// the application object does, whoever forgets to stop the sound.
void registerCleanup()
{
    Player& p = player();
    if (!p.cleanupRegistered && QCoreApplication::instance() != nullptr) {
        qAddPostRoutine(releaseAtQuit);
        p.cleanupRegistered = true;
    }
}

// Null when no output can be had (no module); the module is loaded here,
// on the first sound, not at start-up.
platform::SoundOutput* currentOutput()
{
    Player& p = player();
    if (p.installed != nullptr)
        return p.installed;
    if (!p.defaultOutput && !p.defaultTried) {
        p.defaultTried = true;
        p.defaultOutput = platform::LoadSoundOutput(p.moduleDirs.empty() ? platform::DefaultSoundModuleDirs()
                                                                         : p.moduleDirs);
        registerCleanup();
    }
    return p.defaultOutput.get();
}

} // namespace

BOOL PlaySoundA(LPCSTR pszSound, HMODULE /*hmod*/, DWORD fdwSound)
{
    stopPlayback();
    if (pszSound == nullptr)
        return TRUE;
    platform::SoundRequest request = platform::ReadSoundRequest(pszSound, fdwSound);
    if (!request.wave) {
        qCDebug(lcSound) << "not played:" << request.refusal;
        return FALSE;
    }
    const core::WaveImage& wave = *request.wave;

    platform::SoundOutput* output = currentOutput();
    if (output == nullptr)
        return FALSE;
    Player& p = player();
    p.source = std::make_unique<SpanDevice>(wave.samples);
    if (!output->start(wave.format, p.source.get())) {
        p.source.reset();
        return FALSE;
    }
    p.playingOn = output;
    return TRUE;
}

namespace platform {

SoundOutput* SetSoundOutput(SoundOutput* output)
{
    stopPlayback();
    Player& p = player();
    SoundOutput* previous = p.installed;
    p.installed = output;
    return previous;
}

void SetSoundModuleDirs(std::vector<QString> dirs)
{
    ReleaseSoundOutput();
    player().moduleDirs = std::move(dirs);
}

void ReleaseSoundOutput()
{
    stopPlayback();
    Player& p = player();
    p.defaultOutput.reset();
    p.defaultTried = false;
}

} // namespace platform
