// How long PlaySoundA blocks its caller, and what the first sound adds to
// the process: the first call (which connects to the sound server) against
// later ones that restart a sound 100 ms into it, a stop 100 ms into a
// sound, the resident memory before and after the first sound, and, with a
// command that restarts the server, the first call after the restart.
// Prints one line of figures (milliseconds, kB).
//
//   sound_latency FILE.wav [CALLS [RESTART_COMMAND]]
#include "platform/MMSystem.h"
#include "platform/qt/ProcessExit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long residentKb()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::atol(line + 6);
    if (f != nullptr)
        std::fclose(f);
    return kb;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QFile file(argc > 1 ? argv[1] : "");
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: sound_latency FILE.wav [CALLS [RESTART_COMMAND]]\n");
        return 1;
    }
    const QByteArray image = file.readAll();
    const int calls = std::max(2, argc > 2 ? std::atoi(argv[2]) : 20);
    const char* restart = argc > 3 ? argv[3] : nullptr;

    // Lets the sound play for ms, as a user would between clicks.
    const auto play = [&app](int ms) {
        QTimer::singleShot(ms, &app, &QCoreApplication::quit);
        app.exec();
    };
    // The duration of one call, in milliseconds; false if it returned FALSE.
    const auto timed = [](const char* sound, double& ms) {
        QElapsedTimer clock;
        clock.start();
        const BOOL played = PlaySoundA(sound, nullptr, sound != nullptr ? SND_MEMORY | SND_ASYNC : SND_SYNC);
        ms = double(clock.nsecsElapsed()) / 1e6;
        return played == TRUE;
    };

    play(100); // settled, as a program after start-up
    const long rssBefore = residentKb();
    double first = 0;
    if (!timed(image.constData(), first)) {
        // With no server, how long the program is held finding that out.
        std::fprintf(stderr, "PlaySoundA returned FALSE on the first call, after %.2f ms\n", first);
        return 2;
    }
    const long rssAtReturn = residentKb();
    play(500);
    const long rssPlaying = residentKb();

    std::vector<double> restarts, stops;
    for (int i = 1; i < calls; ++i) {
        double ms = 0;
        if (!timed(image.constData(), ms)) {
            std::fprintf(stderr, "PlaySoundA returned FALSE on call %d\n", i + 1);
            return 2;
        }
        restarts.push_back(ms);
        play(100);
        timed(nullptr, ms);
        stops.push_back(ms);
        timed(image.constData(), ms); // not counted: it starts after a stop, not during a sound
        play(100);
    }

    char afterRestart[64] = "";
    if (restart != nullptr) {
        PlaySoundA(nullptr, nullptr, SND_SYNC);
        if (std::system(restart) != 0) {
            std::fprintf(stderr, "the restart command failed\n");
            return 1;
        }
        double ms = 0;
        const bool played = timed(image.constData(), ms);
        std::snprintf(afterRestart, sizeof afterRestart, "; after a server restart %.2f ms (%s)", ms,
                      played ? "TRUE" : "FALSE");
        play(100);
    }
    PlaySoundA(nullptr, nullptr, SND_SYNC);

    std::printf("first %.2f ms; restart: median %.2f ms, max %.2f ms; stop: median %.3f ms, max %.3f ms (%zu each)%s; "
                "VmRSS %ld kB, +%ld kB at the first return, +%ld kB playing\n",
                first, median(restarts), *std::max_element(restarts.begin(), restarts.end()), median(stops),
                *std::max_element(stops.begin(), stops.end()), restarts.size(), afterRestart, rssBefore,
                rssAtReturn - rssBefore, rssPlaying - rssBefore);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return platform::EndProcess(run(argc, argv));
}
