#include "platform/qt/Session.h"

#include "platform/qt/Descriptors.h"
#include "platform/qt/X11.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long the message loop has to come round to a termination signal
// before the signal's default action ends the process anyway.
constexpr unsigned kGraceSeconds = 2;

QtMessageHandler g_previousHandler = nullptr;
// Qt's messages until the windows are drawn, held: a start-up that fails
// ends with the program's one line for it, without Qt's lines that led
// there; one that succeeds passes them on.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString message;
};
std::vector<HeldMessage>* g_held = nullptr;
constexpr std::size_t kHeldAtMost = 100;
std::atomic<bool> g_drawn{false};
std::atomic<bool> g_active{false};
std::atomic<bool> g_ended{false};
volatile std::sig_atomic_t g_signal = 0;
int g_signalPipe[2] = {-1, -1};

void PassOnHeldMessages()
{
    if (g_held && g_previousHandler)
        for (const HeldMessage& held : *g_held) {
            const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
            g_previousHandler(held.type, context, held.message);
        }
    delete g_held;
    g_held = nullptr;
}

[[noreturn]] void DisplayClosed()
{
    EndWithMessage("kvarlet: the X display closed\n");
}

// Qt's platform plugin did not start. The plugin's own warning before the
// abort says why (a display it could not connect to, say); without one, at
// start-up that is nearly always too little memory.
[[noreturn]] void PlatformDidNotStart()
{
    if (g_held)
        for (const HeldMessage& held : *g_held) {
            // Advice (Qt 6.8's Wayland plugin on a deprecated shell) is no cause.
            if (!held.category.startsWith("qt.qpa") || held.message.contains(QLatin1String("platform plugin"))
                || held.message.contains(QLatin1String("deprecated")))
                continue;
            const QByteArray why = held.message.section(QLatin1Char('\n'), 0, 0).trimmed().left(200).toLocal8Bit();
            char line[320];
            std::snprintf(line, sizeof line, "kvarlet: the window system could not be started (%s: %s)\n",
                          held.category.constData(), why.constData());
            EndWithMessage(line);
        }
    EndWithMessage("kvarlet: the window system could not be started (Qt's platform plugin did not load; too little memory?)\n");
}

void FilterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt's xcb platform says this just before it calls exit(), whose exit
    // handlers would destroy windows, accessibility objects and the sound
    // output after their display is gone, and crash in them.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        DisplayClosed();
    // Its Wayland platform says this, with a guess, and calls exit() the same
    // way: before the windows exist, the exit silently.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The Wayland connection broke")))
        EndWithMessage("kvarlet: the Wayland compositor closed the connection\n");
    // Where the session sets no XDG_RUNTIME_DIR (root on a minimal system),
    // Qt takes a private directory of its own and warns at every start;
    // the directory serves, so the line only alarms. The variable is not
    // set instead: libpulse and D-Bus would then look for their servers'
    // sockets under it, not where they are. Qt's other complaints about the
    // directory (its owner, its mode) still pass.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (!g_drawn.load()) {
        // Qt ends a platform plugin that does not load with an abort and
        // advice to reinstall; at start-up that is nearly always too little
        // memory, and reinstalling would not help.
        if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin")))
            PlatformDidNotStart();
        // Without its threads Qt reads no events: the windows would stay
        // black and closed to every click and key.
        if (message.startsWith(QLatin1String("QThread::start: Thread creation error")))
            EndWithMessage("kvarlet: cannot start: the system refused a new thread (too little memory?)\n");
        if (type != QtFatalMsg) {
            if (!g_held)
                g_held = new std::vector<HeldMessage>;
            if (g_held->size() < kHeldAtMost)
                g_held->push_back({type, QByteArray(context.category ? context.category : "default"), message});
            return;
        }
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Runs for an exit() that comes from inside the message loop, which only
// Qt does (its xcb platform, when the X connection breaks, after the
// warning above). A backstop: exit handlers registered after this one (a
// library loaded later) have run already.
void ExitFromInsideQt()
{
    if (g_ended.load() || !QCoreApplication::instance() || QThread::currentThread()->loopLevel() == 0)
        return;
    if (x11::ConnectionBroken())
        DisplayClosed();
    EndWithMessage("kvarlet: the window system ended the program\n");
}

void OnTerminationSignal(int signal)
{
    if (g_signal != 0) {
        // Asked twice: end at once.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signal = signal;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
    alarm(kGraceSeconds);
}

void OnGraceOver(int)
{
    const int signal = g_signal;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void EndWithMessage(const char* line)
{
    std::fputs(line, stderr);
    std::fflush(nullptr);
    std::_Exit(1);
}

void GuardStartUp()
{
    // Under an address-space limit (ulimit -v) too tight for start-up, the
    // libraries fail midway, and not all of them cleanly (fontconfig reads
    // through an allocation that failed). Where a limit is set, the room
    // start-up takes beyond this point (some 20 MB, measured) is asked for
    // up front, with a margin, so the program can say so instead.
    constexpr std::size_t kStartUpNeeds = std::size_t{32} << 20;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        void* room = mmap(nullptr, kStartUpNeeds, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (room == MAP_FAILED)
            EndWithMessage("kvarlet: out of memory: the address-space limit (ulimit -v) is too tight to start\n");
        munmap(room, kStartUpNeeds);
    }
    std::set_new_handler([] { EndWithMessage("kvarlet: out of memory\n"); });
    QtMessageHandler previous = qInstallMessageHandler(FilterMessage);
    if (previous != FilterMessage)
        g_previousHandler = previous;
}

void CheckDescriptorsForStartUp()
{
    const int free = FreeDescriptors(kStartUpDescriptors);
    if (free >= kStartUpDescriptors)
        return;
    char line[160];
    std::snprintf(line, sizeof line, "kvarlet: too few file descriptors (limit %ld, %d of them free; the window needs %d)\n",
                  DescriptorLimit(), free, kStartUpDescriptors);
    EndWithMessage(line);
}

void WatchSession()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    std::atexit(ExitFromInsideQt);
    x11::OnConnectionLost(DisplayClosed);

    // The signal is handled on the GUI thread, through a pipe: the loop
    // ends as if the program were closed, so the sound stops and the
    // windows go in order; if the loop does not come round to it within
    // the grace time, the signal's default action ends the process.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their default action
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char byte;
        while (::read(g_signalPipe[0], &byte, 1) > 0) {
        }
        QCoreApplication::exit(0);
    });
    struct sigaction grace {};
    grace.sa_handler = OnGraceOver;
    sigemptyset(&grace.sa_mask);
    sigaction(SIGALRM, &grace, nullptr);
    for (int signal : kSignals) {
        // A signal the starting process chose to ignore (nohup) stays ignored.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

void WindowsDrawn()
{
    // Called at every paint of a form: the usual answer costs one load.
    if (g_drawn.load(std::memory_order_relaxed) || g_drawn.exchange(true))
        return;
    PassOnHeldMessages();
}


void ProgramActivated()
{
    g_active = true;
}

bool ProgramHasBeenActive()
{
    return g_active.load();
}

void ProgramEnded()
{
    g_ended = true;
    PassOnHeldMessages();
    if (const int signal = g_signal) {
        std::fflush(nullptr);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace platform
