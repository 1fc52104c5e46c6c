// The sound module (kvsound.so): the default audio output, a QAudioSink on
// the default device. The only code of the program that uses Qt Multimedia;
// the layer loads it on the first sound (SoundModule.h).
#include "platform/MMSystem.h"
#include "core/RiffWave.h"
#include "platform/SoundModule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcSound, "kvarlet.sound", QtWarningMsg)

// The sink pulls from the source on the GUI thread, so once stop() has
// returned nothing reads it.
class QtSoundOutput final : public platform::SoundOutput {
public:
    ~QtSoundOutput() override { stop(); }

    bool start(const core::WaveFormat& wave, QIODevice* source) override
    {
        QAudioFormat format;
        format.setSampleRate(static_cast<int>(wave.sampleRate));
        format.setChannelCount(wave.channels);
        format.setSampleFormat(wave.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);

        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            qCDebug(lcSound) << "no audio output device";
            return false;
        }
        if (!device.isFormatSupported(format)) {
            qCDebug(lcSound) << "output" << device.description() << "refuses" << format;
            return false;
        }
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->start(source);
        if (sink_->error() != QAudio::NoError) {
            qCDebug(lcSound) << "output" << device.description() << "failed to start:" << sink_->error();
            stop();
            return false;
        }
        return true;
    }

    void stop() override
    {
        if (sink_) {
            sink_->stop();
            sink_.reset();
        }
    }

private:
    std::unique_ptr<QAudioSink> sink_;
};

} // namespace

extern "C" Q_DECL_EXPORT platform::SoundOutput* kvsound_create_output(int interfaceVersion)
{
    if (interfaceVersion != platform::kSoundModuleInterface)
        return nullptr;
    return new QtSoundOutput;
}
