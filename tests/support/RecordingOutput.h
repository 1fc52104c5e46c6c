// A sound output that plays nothing and lets the test pull the samples the
// way an audio sink would, remembering what it was asked to do.
#pragma once

#include "platform/qt/Sound.h"
#include "core/RiffWave.h"

#include <QByteArray>
#include <QIODevice>
#include <QPointer>

class RecordingOutput : public platform::SoundOutput {
public:
    RecordingOutput() { previous_ = platform::SetSoundOutput(this); }
    ~RecordingOutput() override { platform::SetSoundOutput(previous_); }

    bool start(const core::WaveFormat& f, QIODevice* s) override
    {
        ++starts;
        if (refuse)
            return false;
        format = f;
        source = s;
        return true;
    }
    void stop() override
    {
        ++stops;
        // Whatever plays is read up to the moment it stops, as a sink would.
        if (source)
            source->read(64);
        source = nullptr;
    }
    QByteArray pull(qint64 n) { return source ? source->read(n) : QByteArray(); }
    bool playing() const { return !source.isNull(); }

    bool refuse = false;
    int starts = 0;
    int stops = 0;
    core::WaveFormat format;
    QPointer<QIODevice> source;

private:
    platform::SoundOutput* previous_ = nullptr;
};
