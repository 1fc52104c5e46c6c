// The sound module (kvsound.so): the default audio output, a client of the
// sound server through libpulse, which PulseAudio and PipeWire's pulse
// server both answer. The only code of the program that uses libpulse; the
// layer loads it on the first sound (SoundModule.h).
//
// Nothing here waits for the server. A start records what is to be played
// and moves it on as far as the connection allows at once; the rest (the
// connection becoming ready, the stream taken, a failure) happens in
// libpulse's callbacks on its own thread, which feed the samples too. The
// GUI thread only takes the loop's lock, which the loop's thread holds just
// while it dispatches, so a click returns at once whatever the server does.
// A sound that has not started within kServerWait is given up, the
// connection with it, and the next sound tries afresh.
#include "core/RiffWave.h"
#include "platform/qt/Descriptors.h"
#include "platform/qt/SoundModule.h"

#include <QIODevice>
#include <QLoggingCategory>

#include <pulse/pulseaudio.h>

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <pthread.h>
#include <string>

namespace {

Q_LOGGING_CATEGORY(lcSound, "kvarlet.sound", QtWarningMsg)

// How long a sound may take to connect and have its stream taken. A server
// that has not answered by then counts as none.
constexpr pa_usec_t kServerWait = 1000 * PA_USEC_PER_MSEC;

// What the server buffers ahead of playback. The whole sound is in memory,
// so a short buffer costs no underruns; it bounds what a stop throws away
// and what the client and the server hold at a time.
constexpr pa_usec_t kBuffered = 250 * PA_USEC_PER_MSEC;

// A connection is made at most this often for one sound: a connection that
// broke since the last sound (the server restarted) may not have been
// noticed yet, and its stream fails; the sound then gets one new connection.
constexpr int kConnectionsPerSound = 2;

// The files the sound takes: the loop's wake-up pipe; and a connection's
// socket, memory pool, the server's ring buffer with its two signals, and
// for a moment the cookie file (4 in all were measured against a server
// without shared memory, where there is no ring).
constexpr int kLoopDescriptors = 2;
constexpr int kConnectionDescriptors = 6;
// What the sound leaves for the window: the back buffer's shared memory at a
// resize, a font file, the accessibility bus. Without them the window would
// wait for good on a reply the X server could not hand over.
constexpr int kWindowDescriptors = 8;

// Whether the sound may take files it still needs (taking) without taking
// the window's. Where it may not, the speaker stays silent without a word,
// as without a server; libpulse would write its own line for each file
// refused.
bool RoomForSound(int taking)
{
    const int needed = taking + kWindowDescriptors;
    if (platform::FreeDescriptors(needed) >= needed)
        return true;
    qCDebug(lcSound) << "too few file descriptors left for the sound (limit" << platform::DescriptorLimit() << ")";
    return false;
}

class Lock {
public:
    explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// libpulse's memory pool is 64 MiB of address space, shared or private; where
// the process may not map that much (a tight `ulimit -v`), pa_context_new
// fails outright. The client configuration is the only way to ask for a
// smaller pool, and it is read inside pa_context_new from the file that
// PULSE_CLIENTCONFIG names: a memory file is named for that one call, and the
// samples then go over the socket. The user's own client.conf is not read for
// that connection; without this there would be no sound at all.
pa_context* NewContextWithSmallPool(pa_mainloop_api* api)
{
    const int fd = memfd_create("kvsound-client.conf", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    static constexpr char kConf[] = "enable-shm = no\nshm-size-bytes = 1048576\n";
    pa_context* context = nullptr;
    if (write(fd, kConf, sizeof kConf - 1) == static_cast<ssize_t>(sizeof kConf - 1)) {
        const char* previous = std::getenv("PULSE_CLIENTCONFIG");
        const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        setenv("PULSE_CLIENTCONFIG", path.c_str(), 1);
        context = pa_context_new(api, "Kvarlet");
        if (saved)
            setenv("PULSE_CLIENTCONFIG", saved->c_str(), 1);
        else
            unsetenv("PULSE_CLIENTCONFIG");
    }
    close(fd);
    return context;
}

// Starts the loop's thread with a 1 MB stack instead of the default 8 MB
// (ulimit -s): the thread only dispatches and copies samples, and under a
// tight address-space limit (ulimit -v 120 MB) the 8 MB mapping failed and
// the speaker stayed silent. libpulse takes no stack size, so the process's
// default is lowered for this one thread's creation and restored; the GUI
// thread is the only one that makes threads at that moment.
int StartWithSmallStack(pa_threaded_mainloop* loop)
{
    pthread_attr_t saved;
    if (pthread_getattr_default_np(&saved) != 0)
        return pa_threaded_mainloop_start(loop);
    pthread_attr_t small;
    pthread_attr_init(&small);
    const bool lowered = pthread_attr_setstacksize(&small, 1024 * 1024) == 0 && pthread_setattr_default_np(&small) == 0;
    const int started = pa_threaded_mainloop_start(loop);
    if (lowered)
        pthread_setattr_default_np(&saved);
    pthread_attr_destroy(&small);
    pthread_attr_destroy(&saved);
    return started;
}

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
            giveUp();
            dropContext();
            if (defer_ != nullptr) {
                api()->defer_free(defer_);
                defer_ = nullptr;
            }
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
        // Nothing is played, and the next sound looks again (connect() looks
        // where there is a loop).
        if (loop_ == nullptr && !RoomForSound(kLoopDescriptors + kConnectionDescriptors))
            return true;
        if (!startLoop())
            return false;
        Lock lock(loop_);
        request_ = Request{sample, source, 0};
        armDeadline();
        advance();
        return true;
    }

    void stop() override
    {
        if (loop_ == nullptr)
            return;
        Lock lock(loop_);
        giveUp();
    }

private:
    // A sound asked for whose stream is not playing yet.
    struct Request {
        pa_sample_spec sample;
        QIODevice* source;
        int connections; // made for this sound so far
    };

    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(loop_); }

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
        const int started = StartWithSmallStack(loop_);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (started < 0) {
            qCDebug(lcSound) << "cannot start the sound thread";
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return false;
        }
        return true;
    }

    // Everything below runs with the loop's lock held, on the GUI thread or
    // on the loop's.
    //
    // Moves the requested sound on as far as the connection allows now, and
    // clears away a stream or connection that failed. Never called from
    // inside one of libpulse's callbacks of the object it may drop: those
    // only schedule it (schedule()).
    void advance()
    {
        if (retired_ != nullptr && pa_stream_get_state(retired_) != PA_STREAM_CREATING) {
            disconnectAndRelease(retired_);
            retired_ = nullptr;
        }
        if (stream_ != nullptr) {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_READY && request_) {
                request_.reset();
                disarmDeadline();
            } else if (!PA_STREAM_IS_GOOD(state)) {
                qCDebug(lcSound) << "the stream failed:" << pa_strerror(pa_context_errno(context_));
                dropStream();
                // On a connection that still stands, the server refused the
                // stream itself (no such sink, say): asking again would not help.
                if (request_ && context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY)
                    giveUp();
            }
        }
        if (context_ != nullptr && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
            qCDebug(lcSound) << "the connection failed:" << pa_strerror(pa_context_errno(context_));
            dropStream();
            dropContext();
        }
        // A new stream waits until the server has the removal of the retired
        // one: asked for on the same connection after it, it cannot be there
        // at the same time.
        if (!request_ || stream_ != nullptr || retired_ != nullptr)
            return;
        if (context_ == nullptr) {
            if (request_->connections == kConnectionsPerSound || !connect()) {
                giveUp();
                return;
            }
            ++request_->connections;
        }
        if (pa_context_get_state(context_) == PA_CONTEXT_READY && !openStream())
            giveUp();
    }

    // Runs advance() on the loop's thread soon, outside the callback that
    // asks for it.
    void schedule()
    {
        if (defer_ == nullptr)
            defer_ = api()->defer_new(api(), onDefer, this);
    }

    // Starts connecting, without waiting for the server.
    bool connect()
    {
        if (!RoomForSound(kConnectionDescriptors))
            return false;
        context_ = pa_context_new(api(), "Kvarlet");
        if (context_ == nullptr)
            context_ = NewContextWithSmallPool(api());
        if (context_ == nullptr) {
            qCDebug(lcSound) << "no memory for a connection to the sound server";
            return false;
        }
        pa_context_set_state_callback(context_, onContextState, this);
        // No autospawn: a program that only plays a sound does not start a
        // server of its own where the session has none.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            qCDebug(lcSound) << "no sound server:" << pa_strerror(pa_context_errno(context_));
            dropContext();
            return false;
        }
        return true;
    }

    // Asks the server for a playback stream, without waiting for it.
    bool openStream()
    {
        const pa_sample_spec& sample = request_->sample;
        stream_ = pa_stream_new(context_, "Kvarlet", &sample, nullptr);
        if (stream_ == nullptr) {
            qCDebug(lcSound) << "no stream:" << pa_strerror(pa_context_errno(context_));
            return false;
        }
        source_ = request_->source;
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
        return true;
    }

    // The requested sound will not play: nothing of it is kept.
    void giveUp()
    {
        request_.reset();
        disarmDeadline();
        dropStream();
    }

    void armDeadline()
    {
        disarmDeadline();
        timeval when;
        pa_timeval_add(pa_gettimeofday(&when), kServerWait);
        deadline_ = api()->time_new(api(), &when, onDeadline, this);
    }

    void disarmDeadline()
    {
        if (deadline_ != nullptr) {
            api()->time_free(deadline_);
            deadline_ = nullptr;
        }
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
        source_ = nullptr;
        if (stream_ == nullptr)
            return;
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        // libpulse learns the stream's channel only from the server's answer
        // to its creation; until then pa_stream_disconnect fails
        // (PA_ERR_BADSTATE) and sends nothing, and the server, answering
        // later, keeps the stream for as long as the connection lasts. Such a
        // stream is kept, its state still watched (advance()), and removed
        // once the answer is in.
        if (pa_stream_get_state(stream_) == PA_STREAM_CREATING)
            retired_ = stream_;
        else
            disconnectAndRelease(stream_);
        stream_ = nullptr;
    }

    // Disconnecting does not wait for the server; whatever it still buffers
    // is thrown away with the stream.
    static void disconnectAndRelease(pa_stream* stream)
    {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        if (pa_stream_get_state(stream) == PA_STREAM_READY)
            pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }

    // Only with no stream left on the connection but a retired one, which
    // goes with it.
    void dropContext()
    {
        if (context_ == nullptr)
            return;
        if (retired_ != nullptr) {
            disconnectAndRelease(retired_);
            retired_ = nullptr;
        }
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    static void onContextState(pa_context*, void* self) { static_cast<PulseOutput*>(self)->schedule(); }
    static void onStreamState(pa_stream*, void* self) { static_cast<PulseOutput*>(self)->schedule(); }
    static void onDefer(pa_mainloop_api* api, pa_defer_event* event, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        api->defer_free(event);
        output->defer_ = nullptr;
        output->advance();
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
    // The sound did not start in time: a server that stopped answering, so
    // the next sound gets a new connection.
    static void onDeadline(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        api->time_free(event);
        output->deadline_ = nullptr;
        if (!output->request_)
            return;
        qCDebug(lcSound) << "the sound server did not answer in time";
        output->giveUp();
        output->dropContext();
    }

    pa_threaded_mainloop* loop_ = nullptr;
    // Below: touched only with the loop's lock held.
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    // A stream let go while the server had not yet answered for it: at most
    // one, since no other is asked for until it is removed.
    pa_stream* retired_ = nullptr;
    std::optional<Request> request_;
    pa_time_event* deadline_ = nullptr;
    pa_defer_event* defer_ = nullptr;
    QIODevice* source_ = nullptr; // what the stream plays; null once all of it was written
    std::size_t frameBytes_ = 1;
};

} // namespace

extern "C" __attribute__((visibility("default"))) platform::SoundOutput* kvsound_create_output(int interfaceVersion)
{
    if (interfaceVersion != platform::kSoundModuleInterface)
        return nullptr;
    // libpulse writes its errors (a memory pool it could not map under
    // ulimit -v, a refused file) to stderr, where the program writes only
    // what its user must act on; the sound's failures are the program's to
    // report. Its log goes to syslog instead, unless the user chose where
    // (read once, at libpulse's first line).
    if (!std::getenv("PULSE_LOG_SYSLOG") && !std::getenv("PULSE_LOG_JOURNAL") && !std::getenv("PULSE_LOG_FILE"))
        setenv("PULSE_LOG_SYSLOG", "1", 0);
    return new PulseOutput;
}
