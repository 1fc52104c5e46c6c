// How long PlaySoundA takes to return: the first call, which loads the
// sound module (Qt Multimedia, the sound server's client) and connects to
// the server, against the later ones. Prints milliseconds.
//
//   sound_latency FILE.wav [CALLS]
#include "platform/MMSystem.h"
#include "platform/ProcessExit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QFile file(argc > 1 ? argv[1] : "");
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: sound_latency FILE.wav [CALLS]\n");
        return 1;
    }
    QByteArray image = file.readAll();
    const int calls = std::max(2, argc > 2 ? atoi(argv[2]) : 20);
    std::vector<double> ms;
    for (int i = 0; i < calls; ++i) {
        QElapsedTimer clock;
        clock.start();
        const BOOL played = PlaySoundA(image.constData(), nullptr, SND_MEMORY | SND_ASYNC);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!played) {
            std::fprintf(stderr, "PlaySoundA returned FALSE on call %d\n", i + 1);
            return 2;
        }
        // Let it play a little, as a user would between clicks.
        QTimer::singleShot(100, &app, &QCoreApplication::quit);
        app.exec();
    }
    PlaySoundA(nullptr, nullptr, SND_SYNC);
    std::vector<double> later(ms.begin() + 1, ms.end());
    std::sort(later.begin(), later.end());
    std::printf("first %.2f ms; later: median %.2f ms, max %.2f ms (%zu calls)\n", ms.front(),
                later[later.size() / 2], later.back(), later.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return platform::EndProcess(run(argc, argv));
}
