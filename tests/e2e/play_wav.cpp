// Plays a WAVE file through PlaySoundA as the program plays its commentary:
// the whole image in a heap buffer, SND_MEMORY | SND_ASYNC, then the event
// loop runs. For the end-to-end check against a real sound server.
//
//   play_wav FILE.wav [RUN_MS [STOP_MS]]
//
// Quits RUN_MS milliseconds (default 3000) into the playback, stopping the
// sound first as the main window does; with STOP_MS, stops the sound after
// that many milliseconds and frees the buffer at once, as the main window's
// destructor does. Ends the process as the program does. Exit code 0 when
// PlaySoundA took the sound, 2 when it returned FALSE, 1 for a usage or
// file error.
#include "platform/MMSystem.h"
#include "platform/ProcessExit.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 4) {
        std::fprintf(stderr, "usage: play_wav FILE.wav [RUN_MS [STOP_MS]]\n");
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
    const BOOL played = PlaySoundA(buffer.get(), nullptr, SND_MEMORY | SND_ASYNC);
    std::printf("PlaySoundA: %s\n", played ? "TRUE" : "FALSE");
    std::fflush(stdout);

    if (stopMs >= 0)
        QTimer::singleShot(stopMs, [&buffer] {
            PlaySoundA(nullptr, nullptr, SND_SYNC);
            buffer.reset(); // whatever still read it would now read freed memory
            std::printf("stopped\n");
            std::fflush(stdout);
        });
    QTimer::singleShot(runMs, &app, &QCoreApplication::quit);
    app.exec();
    PlaySoundA(nullptr, nullptr, SND_SYNC);
    return played ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    return platform::EndProcess(run(argc, argv));
}
