// The sound module (kvsound.so): the default audio output, a client of the
// sound server through libpulse, which PulseAudio and PipeWire's pulse
// server both answer. The only code of the program that uses libpulse; the
// layer loads it on the first sound (SoundModule.h).
//
// The samples are written on libpulse's own thread, straight out of the
// source, as the server asks for them. The GUI thread only sets a stream up
// and tears it down, under the loop's lock: a stop never waits for the
// server, and a start waits for it to take the stream (a round trip), or,
// on the first sound and after the server went away, to connect, at most
// kServerWait.
#include "core/RiffWave.h"
#include "platform/SoundModule.h"

#include <QIODevice>
#include <QLoggingCategory>

#include <pulse/pulseaudio.h>

#include <csignal>
#include <pthread.h>

namespace {

Q_LOGGING_CATEGORY(lcSound, "kvarlet.sound", QtWarningMsg)

// How long a sound may wait for the server to connect and take the stream.
// The GUI thread waits: a server that has not answered by then counts as
// none, and the next sound tries again on a new connection.
constexpr pa_usec_t kServerWait = 1000 * PA_USEC_PER_MSEC;

// What the server buffers ahead of playback. The whole sound is in memory,
// so a short buffer costs no underruns; it bounds what a stop throws away
// and what the client and the server hold at a time.
constexpr pa_usec_t kBuffered = 250 * PA_USEC_PER_MSEC;

class Lock {
public:
    explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

class PulseOutput final : public platform::SoundOutput {
public:
    PulseOutput() = default;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    ~PulseOutput() override
    {
        if (loop_ == nullptr)
            return;
        {
            Lock lock(loop_);
            dropStream();
            dropContext();
        }
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    bool start(const core::WaveFormat& format, QIODevice* source) override
    {
        stop();
        pa_sample_spec sample{};
        sample.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
        sample.rate = format.sampleRate;
        sample.channels = static_cast<std::uint8_t>(format.channels);
        if ((format.bitsPerSample != 8 && format.bitsPerSample != 16) || !pa_sample_spec_valid(&sample)) {
            qCDebug(lcSound) << "no sample format for" << format.channels << "channel(s) of" << format.bitsPerSample
                             << "bits at" << format.sampleRate << "Hz";
            return false;
        }
        if (!startLoop())
            return false;
        const pa_usec_t deadline = pa_rtclock_now() + kServerWait;
        Lock lock(loop_);
        // A connection that broke since the last sound (the server restarted)
        // may not have been noticed yet: its stream fails, and the sound is
        // tried once more on a new connection.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!connect(deadline))
                return false;
            if (openStream(sample, source, deadline))
                return true;
            if (pa_context_get_state(context_) == PA_CONTEXT_READY)
                return false; // the server refused the stream itself
        }
        return false;
    }

    void stop() override
    {
        if (loop_ == nullptr)
            return;
        Lock lock(loop_);
        dropStream();
    }

private:
    // The loop's thread is made on the first sound. It blocks every signal,
    // so that the program's signal handling keeps to the GUI thread.
    bool startLoop()
    {
        if (loop_ != nullptr)
            return true;
        loop_ = pa_threaded_mainloop_new();
        if (loop_ == nullptr)
            return false;
        pa_threaded_mainloop_set_name(loop_, "kvsound");
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        const int started = pa_threaded_mainloop_start(loop_);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (started < 0) {
            qCDebug(lcSound) << "cannot start the sound thread";
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return false;
        }
        return true;
    }

    // With the lock held, as every function below: waits on the loop (which
    // releases the lock meanwhile) until done() or the deadline. Callbacks
    // signal the loop on every change of state.
    template <class Done>
    bool waitFor(pa_usec_t deadline, Done done)
    {
        if (done())
            return true;
        expired_ = false;
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
        pa_time_event* timer = pa_context_rttime_new(context_, deadline, onDeadline, this);
        while (!done() && !expired_ && timer != nullptr)
            pa_threaded_mainloop_wait(loop_);
        if (timer != nullptr)
            api->time_free(timer);
        return done();
    }

    // A ready connection to the server, kept from sound to sound and made
    // anew once it failed.
    bool connect(pa_usec_t deadline)
    {
        if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY)
            return true;
        dropContext();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Kvarlet");
        if (context_ == nullptr)
            return false;
        pa_context_set_state_callback(context_, onContextState, this);
        // No autospawn: a program that only plays a sound does not start a
        // server of its own where the session has none.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            qCDebug(lcSound) << "no sound server:" << pa_strerror(pa_context_errno(context_));
            dropContext();
            return false;
        }
        const auto settled = [this] {
            const pa_context_state_t state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        };
        if (!waitFor(deadline, settled) || pa_context_get_state(context_) != PA_CONTEXT_READY) {
            qCDebug(lcSound) << "no sound server:"
                             << (settled() ? pa_strerror(pa_context_errno(context_)) : "no answer in time");
            dropContext();
            return false;
        }
        return true;
    }

    bool openStream(const pa_sample_spec& sample, QIODevice* source, pa_usec_t deadline)
    {
        stream_ = pa_stream_new(context_, "Kvarlet", &sample, nullptr);
        if (stream_ == nullptr) {
            qCDebug(lcSound) << "no stream:" << pa_strerror(pa_context_errno(context_));
            return false;
        }
        source_ = source;
        frameBytes_ = pa_frame_size(&sample);
        pa_stream_set_state_callback(stream_, onStreamState, this);
        pa_stream_set_write_callback(stream_, onWritable, this);
        pa_buffer_attr attr;
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kBuffered, &sample));
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
            qCDebug(lcSound) << "the server refused the stream:" << pa_strerror(pa_context_errno(context_));
            dropStream();
            return false;
        }
        const auto settled = [this] {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        };
        if (!waitFor(deadline, settled) || pa_stream_get_state(stream_) != PA_STREAM_READY) {
            qCDebug(lcSound) << "the stream did not start:"
                             << (settled() ? pa_strerror(pa_context_errno(context_)) : "no answer in time");
            dropStream();
            if (!settled())
                dropContext(); // a server that stopped answering: a new connection next time
            return false;
        }
        return true;
    }

    // On the loop's thread: the server wants nbytes more.
    void feed(std::size_t nbytes)
    {
        while (source_ != nullptr && nbytes >= frameBytes_) {
            void* data = nullptr;
            std::size_t n = nbytes;
            if (pa_stream_begin_write(stream_, &data, &n) < 0 || data == nullptr)
                return;
            n -= n % frameBytes_;
            const qint64 read = n > 0 ? source_->read(static_cast<char*>(data), qint64(n)) : 0;
            if (read <= 0) {
                pa_stream_cancel_write(stream_);
                break;
            }
            pa_stream_write(stream_, data, std::size_t(read), nullptr, 0, PA_SEEK_RELATIVE);
            nbytes -= std::size_t(read);
            if (source_->atEnd())
                break;
        }
        if (source_ != nullptr && source_->atEnd()) {
            // All written: play out what the server holds, then let the
            // stream go so that the sink can fall idle.
            source_ = nullptr;
            if (pa_operation* op = pa_stream_drain(stream_, onDrained, this))
                pa_operation_unref(op);
        }
    }

    void dropStream()
    {
        if (stream_ == nullptr)
            return;
        // Disconnecting does not wait for the server; whatever it still
        // buffers is thrown away with the stream.
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        if (pa_stream_get_state(stream_) == PA_STREAM_READY || pa_stream_get_state(stream_) == PA_STREAM_CREATING)
            pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
        source_ = nullptr;
    }

    void dropContext()
    {
        if (context_ == nullptr)
            return;
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    static void onContextState(pa_context*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
    }
    static void onStreamState(pa_stream*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
    }
    static void onWritable(pa_stream* stream, std::size_t nbytes, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        if (stream == output->stream_)
            output->feed(nbytes);
    }
    // Also called for a stream already stopped: the operation keeps that
    // stream alive, so it is never mistaken for a later one.
    static void onDrained(pa_stream* stream, int, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        if (stream == output->stream_)
            output->dropStream();
    }
    static void onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        output->expired_ = true;
        pa_threaded_mainloop_signal(output->loop_, 0);
    }

    pa_threaded_mainloop* loop_ = nullptr;
    // Below: touched only with the loop's lock held.
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    QIODevice* source_ = nullptr; // null once all of it was written
    std::size_t frameBytes_ = 1;
    bool expired_ = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) platform::SoundOutput* kvsound_create_output(int interfaceVersion)
{
    if (interfaceVersion != platform::kSoundModuleInterface)
        return nullptr;
    return new PulseOutput;
}
