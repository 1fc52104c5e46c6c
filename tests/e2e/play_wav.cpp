// Plays a WAVE file through PlaySoundA as the program plays its commentary:
// the whole image in a heap buffer, SND_MEMORY | SND_ASYNC, then the event
// loop runs. For the end-to-end check against a real sound server.
//
//   play_wav [--replay-on-usr1] FILE.wav [RUN_MS [STOP_MS]]
//
// Quits RUN_MS milliseconds (default 3000) into the playback, stopping the
// sound first as the main window does; with STOP_MS, stops the sound after
// that many milliseconds, says how long the stop took ("stopped in 0.123
// ms", on a steady clock) and frees the buffer at once, as the main
// window's destructor does. With --replay-on-usr1, SIGUSR1 plays the sound
// again from the start, as a second click does, and RUN_MS counts from
// then (before it, the program waits up to 30 s). Ends the process as the
// program does. Exit code 0 when PlaySoundA took the sound every time, 2
// when it returned FALSE, 1 for a usage or file error.
#include "platform/MMSystem.h"
#include "platform/qt/ProcessExit.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

volatile std::sig_atomic_t g_replay = 0;

BOOL play(const char* image)
{
    const BOOL played = PlaySoundA(image, nullptr, SND_MEMORY | SND_ASYNC);
    std::printf("PlaySoundA: %s\n", played ? "TRUE" : "FALSE");
    std::fflush(stdout);
    return played;
}

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool replayOnSignal = args.size() > 1 && args[1] == QStringLiteral("--replay-on-usr1");
    if (replayOnSignal)
        args.removeAt(1);
    if (args.size() < 2 || args.size() > 4) {
        std::fprintf(stderr, "usage: play_wav [--replay-on-usr1] FILE.wav [RUN_MS [STOP_MS]]\n");
        return 1;
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "play_wav: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const int runMs = args.size() > 2 ? args[2].toInt() : 3000;
    const int stopMs = args.size() > 3 ? args[3].toInt() : -1;

    auto buffer = std::make_unique<char[]>(std::size_t(bytes.size()));
    std::memcpy(buffer.get(), bytes.constData(), std::size_t(bytes.size()));
    if (replayOnSignal)
        std::signal(SIGUSR1, [](int) { g_replay = 1; });
    BOOL played = play(buffer.get());

    if (stopMs >= 0)
        QTimer::singleShot(stopMs, [&buffer] {
            const auto start = std::chrono::steady_clock::now();
            PlaySoundA(nullptr, nullptr, SND_SYNC);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            buffer.reset(); // whatever still read it would now read freed memory
            std::printf("stopped in %.3f ms\n", took.count());
            std::fflush(stdout);
        });
    QTimer quit;
    quit.setSingleShot(true);
    QObject::connect(&quit, &QTimer::timeout, &app, &QCoreApplication::quit);
    quit.start(replayOnSignal ? 30000 : runMs);
    QTimer poll;
    if (replayOnSignal) {
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (g_replay == 0 || !buffer)
                return;
            g_replay = 0;
            played = play(buffer.get()) && played;
            quit.start(runMs);
        });
        poll.start(10);
    }
    app.exec();
    PlaySoundA(nullptr, nullptr, SND_SYNC);
    return played ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    return platform::EndProcess(run(argc, argv));
}
