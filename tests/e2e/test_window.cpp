// The whole program in a real X server (Xvfb), with the openbox window
// manager and without one: what the user sees on the screen, where the
// keyboard goes, and how the program ends. The program has one top-level X
// window, the full-screen black backdrop; the main window is drawn inside
// it, so where it stands is read from the screen's pixels. Every test
// starts its own X server and stops it again; input comes from xdotool,
// screenshots from ImageMagick's `import`.
//
// Screenshots of the main cases are saved in the working directory. The
// program runs in the Czech locale (ProgramLocale), the tools in C.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <locale.h>
#include <sys/prctl.h>

namespace {

// Paths of the two program builds, from the build system.
const QString g_program = QStringLiteral(KVARLET_EXE);
const QString g_brokenProgram = QStringLiteral(KVARLET_BROKEN_FORM_EXE);

// The users' locale the program runs in: Czech (a decimal comma), loaded
// from LOCPATH where the system lacks it (the make_locales fixture).
QByteArray ProgramLocale()
{
    const QByteArray chosen = qgetenv("KVARLET_TEST_LANG");
    return chosen.isEmpty() ? QByteArray("cs_CZ.UTF-8") : chosen;
}

// Generous, for a slow CI machine; every wait polls and returns early.
constexpr int kWaitMs = 15000;
constexpr int kPollMs = 50;

const QRect kScreen(0, 0, 1280, 1024);
// 800×600 centred on 1280×1024.
const QRect kMainRect(240, 212, 800, 600);

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255); // the root window (Xvfb -wr)
const QRgb kWindowColour = qRgb(247, 247, 239);
const QRgb kTeal = qRgb(0, 153, 153);

// Client points where nothing is drawn at start: the four corners and
// gaps between the controls.
const QPoint kPlainPoints[] = {{1, 1}, {798, 1}, {1, 598}, {798, 598}, {600, 80}, {200, 480}, {600, 590}};
// The water band below its black top outline (client y 96) and clear of the boat.
const QPoint kBandPoints[] = {{10, 110}, {790, 120}, {150, 126}};
const QPoint kBandOutlinePoints[] = {{10, 96}, {790, 96}};

// Text areas of lblV (value of v₀) and lblA (value of a), client coordinates.
const QRect kLblVArea(66, 511, 60, 15);
const QRect kLblAArea(278, 511, 60, 15);
const QRect kTrbVRect(16, 536, 150, 45);

const QPoint kBlackAreaPoint(100, 100);
// The close icon Image1 is 10×10 at client (776, 19).
const QPoint kCloseIconPoint = kMainRect.topLeft() + QPoint(780, 23);

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done())
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(kPollMs);
    }
}

// Like WaitUntil, but `state` must hold for `steadyMs` without a break: a
// window manager may still be raising or focusing windows for a moment.
bool WaitUntilSteady(const std::function<bool()>& state, int steadyMs = 700)
{
    QElapsedTimer steady;
    return WaitUntil([&] {
        if (!state()) {
            steady.invalidate();
            return false;
        }
        if (!steady.isValid())
            steady.start();
        return steady.elapsed() >= steadyMs;
    });
}

std::string Describe(QRgb c)
{
    std::ostringstream s;
    s << "RGB(" << qRed(c) << ", " << qGreen(c) << ", " << qBlue(c) << ")";
    return s.str();
}

std::string Describe(const QRect& r)
{
    std::ostringstream s;
    s << "(" << r.left() << ", " << r.top() << ") " << r.width() << "x" << r.height();
    return s.str();
}

// Bounding box of the pixels inside `area` that differ from `background`.
QRect InkBox(const QImage& image, const QRect& area, QRgb background)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage Client(const QImage& screen, const QRect& clientArea)
{
    return screen.copy(clientArea.translated(kMainRect.topLeft()));
}

// What is wrong with a screenshot that should show the black backdrop over
// the whole screen and the main window centred on it; empty when nothing is.
std::string LayoutProblems(const QImage& shot)
{
    if (shot.size() != kScreen.size())
        return "screenshot is not 1280x1024";
    std::ostringstream problems;
    int notBlack = 0;
    QPoint first;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!kMainRect.contains(x, y) && shot.pixel(x, y) != kBlack && notBlack++ == 0)
                first = QPoint(x, y);
    if (notBlack > 0)
        problems << notBlack << " pixels outside the main window are not black, the first at (" << first.x()
                 << ", " << first.y() << ") " << Describe(shot.pixel(first)) << "; ";
    auto expectAt = [&](const QPoint& client, QRgb want) {
        const QRgb got = shot.pixel(kMainRect.topLeft() + client);
        if (got != want)
            problems << "client (" << client.x() << ", " << client.y() << ") is " << Describe(got) << ", not "
                     << Describe(want) << "; ";
    };
    for (const QPoint& p : kPlainPoints)
        expectAt(p, kWindowColour);
    for (const QPoint& p : kBandPoints)
        expectAt(p, kTeal);
    for (const QPoint& p : kBandOutlinePoints)
        expectAt(p, kBlack);
    return problems.str();
}

// The main window's band and background at a few points: enough to tell
// whether the window is on the screen at all.
bool MainWindowShown(const QImage& shot)
{
    return shot.pixel(kMainRect.topLeft() + kPlainPoints[4]) == kWindowColour
        && shot.pixel(kMainRect.topLeft() + kBandPoints[0]) == kTeal
        && shot.pixel(kMainRect.topLeft() + kBandPoints[1]) == kTeal;
}

struct ToolResult {
    bool ok = false; // ran and exited with code 0
    QString out;
};

// A child process that is ended, if still running, when it goes out of scope.
class Child {
public:
    Child()
    {
        // Also ended when the test itself is killed (say, by ctest's timeout).
        process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    QProcess& Process() { return process_; }
    qint64 Pid() const { return process_.processId(); }

    // QProcess learns of the child's end only inside its wait calls (there
    // is no event loop here), so ask with a short wait.
    bool Running()
    {
        return process_.state() != QProcess::NotRunning && !process_.waitForFinished(1);
    }

    bool WaitForExit(int timeoutMs = kWaitMs)
    {
        return !Running() || process_.waitForFinished(timeoutMs);
    }

    void Stop()
    {
        if (!Running())
            return;
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

private:
    QProcess process_;
};

struct WindowInfo {
    QString id;
    QRect rect;
};

// An X server of our own (Xvfb, 1280×1024×24 unless told), optionally with openbox.
class XSession {
public:
    // `dpi` goes into the server's resources as Xft.dpi, which Qt reads as
    // the screen's pixels per inch.
    explicit XSession(bool withWindowManager, int dpi = 96, QSize screen = kScreen.size())
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary directory");
        StartServer(screen);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("DISPLAY", display_);
        // The program runs in its users' locale, as LANG names it (Program
        // drops LC_ALL); LC_ALL keeps the tools read here in C.
        const QByteArray lang = ProgramLocale();
        if (locale_t loaded = newlocale(LC_ALL_MASK, lang.constData(), nullptr))
            freelocale(loaded);
        else
            throw std::runtime_error("the locale " + lang.toStdString() + " does not load (LOCPATH="
                                     + qEnvironmentVariable("LOCPATH", "unset").toStdString() + ")");
        for (const char* name : {"LC_CTYPE", "LC_NUMERIC", "LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_TIME"})
            env_.remove(name);
        env_.insert("LANG", QString::fromLatin1(lang));
        env_.insert("LC_ALL", "C");
        // Qt's own variables would change how the program is shown (the
        // test runner may set the offscreen platform or a font DPI).
        for (const char* name : {"QT_QPA_PLATFORM", "QT_FONT_DPI", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                 "QT_ENABLE_HIGHDPI_SCALING", "QT_AUTO_SCREEN_SCALE_FACTOR", "WAYLAND_DISPLAY"})
            env_.remove(name);
        // No session bus: without one libdbus autolaunches a bus daemon for
        // the display, which outlives the test.
        env_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_.filePath("no-session-bus"));

        const QString resources = dir_.filePath("Xresources");
        QFile file(resources);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray("Xft.dpi: ") + QByteArray::number(dpi) + "\n") < 0)
            throw std::runtime_error("cannot write the X resources");
        file.close();
        if (!Tool("xrdb", {"-nocpp", "-merge", resources}).ok)
            throw std::runtime_error("xrdb -merge failed");

        if (withWindowManager)
            StartWindowManager();
    }

    const QProcessEnvironment& Env() const { return env_; }
    // A variable for the programs started in this session from now on.
    void SetVariable(const QString& name, const QString& value) { env_.insert(name, value); }
    QString Dir() const { return dir_.path(); }

    ToolResult Tool(const QString& program, const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(program, args);
        if (!p.waitForStarted(kWaitMs))
            return {};
        if (!p.waitForFinished(kWaitMs)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        ToolResult r;
        r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        return r;
    }

    ToolResult Xdotool(const QStringList& args) const { return Tool("xdotool", args); }

    // The whole screen; kept in the working directory under `saveAs` if given.
    QImage Screenshot(const QString& saveAs = {}) const
    {
        const QString file = dir_.filePath("screen.png");
        QFile::remove(file);
        if (!Tool("import", {"-display", display_, "-window", "root", "png:" + file}).ok)
            return {};
        QImage image(file);
        if (image.isNull())
            return {};
        image = image.convertToFormat(QImage::Format_RGB32);
        if (!saveAs.isEmpty())
            image.save(saveAs);
        return image;
    }

    void Click(const QPoint& at) const
    {
        Xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    // Through the XTEST extension, to whatever has the focus, as a real keyboard.
    void Key(const QString& keys) const { Xdotool({"key", keys}); }

    QString FocusedWindow() const { return Xdotool({"getwindowfocus"}).out; }
    QString ActiveWindow() const { return Xdotool({"getactivewindow"}).out; }

private:
    void StartServer(QSize screen)
    {
        // -displayfd lets the server pick a free display number and report
        // it once it accepts connections. -wr gives the root window a white
        // background, so a part of the screen that the backdrop leaves
        // uncovered does not pass for black.
        QProcess& p = server_.Process();
        p.setStandardErrorFile(dir_.filePath("xvfb.log"));
        const QString size = QString("%1x%2x24").arg(screen.width()).arg(screen.height());
        p.start("Xvfb", {"-displayfd", "1", "-screen", "0", size, "-noreset", "-nolisten", "tcp", "-wr"});
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < kWaitMs && p.waitForReadyRead(kWaitMs))
            number += p.readAllStandardOutput();
        if (!number.contains('\n'))
            throw std::runtime_error("Xvfb did not start");
        display_ = ":" + QString::fromLatin1(number.trimmed());
        // Clients other than ours start talking to the server: wait until it answers them.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        auto answers = [&] {
            QProcess probe;
            probe.setStandardOutputFile(QProcess::nullDevice());
            probe.setStandardErrorFile(QProcess::nullDevice());
            probe.start("xdpyinfo", {"-display", display_});
            return probe.waitForFinished(kWaitMs) && probe.exitStatus() == QProcess::NormalExit
                && probe.exitCode() == 0;
        };
        if (!WaitUntil(answers))
            throw std::runtime_error("Xvfb does not answer");
    }

    void StartWindowManager()
    {
        // An empty configuration home: openbox then uses the package's
        // defaults (click to focus and raise, Alt+F4 closes), not a user's own.
        QProcessEnvironment env = env_;
        env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        QProcess& p = windowManager_.Process();
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(dir_.filePath("openbox.log"));
        p.setStandardErrorFile(dir_.filePath("openbox.log"), QIODevice::Append);
        p.start("openbox", {});
        if (!p.waitForStarted(kWaitMs))
            throw std::runtime_error("openbox did not start");
        const bool managing = WaitUntil([&] {
            return Tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).out.contains("window id");
        });
        if (!managing)
            throw std::runtime_error("openbox does not manage the screen");
    }

    QTemporaryDir dir_;
    // Declared after the directory and before the window manager: the window
    // manager goes first, the server next, the directory last.
    Child server_;
    Child windowManager_;
    QString display_;
    QProcessEnvironment env_;
};

// The program under test, in an X session. Killed at the end if still running.
class Program {
public:
    Program(const XSession& session, const QString& path) : session_(session)
    {
        log_ = session.Dir() + "/program.log";
        QProcess& p = child_.Process();
        QProcessEnvironment env = session.Env();
        env.remove("LC_ALL");
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(log_);
        p.setStandardErrorFile(log_, QIODevice::Append);
        p.start(path, {});
        started_ = p.waitForStarted(kWaitMs);
    }

    ~Program()
    {
        if (::testing::Test::HasFailure() && child_.Running()) {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            session_.Screenshot(QString("%1_failure.png").arg(test->name()));
        }
        child_.Stop();
        if (::testing::Test::HasFailure()) {
            QFile log(log_);
            if (log.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "--- program output ---\n%s\n", log.readAll().constData());
        }
    }

    bool Started() const { return started_; }
    bool Running() { return child_.Running(); }

    // Exit code once the program ended by itself; -1 while running or after a crash.
    int WaitForExitCode(int timeoutMs = kWaitMs)
    {
        if (!child_.WaitForExit(timeoutMs))
            return -1;
        QProcess& p = child_.Process();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    std::vector<WindowInfo> VisibleWindows() const
    {
        std::vector<WindowInfo> windows;
        const QString pid = QString::number(child_.Pid());
        const ToolResult ids = session_.Xdotool({"search", "--onlyvisible", "--pid", pid});
        for (const QString& id : ids.out.split('\n', Qt::SkipEmptyParts)) {
            const ToolResult geometry = session_.Xdotool({"getwindowgeometry", "--shell", id});
            int x = 0, y = 0, w = 0, h = 0;
            for (const QString& line : geometry.out.split('\n')) {
                const QString value = line.section('=', 1);
                if (line.startsWith("X="))
                    x = value.toInt();
                else if (line.startsWith("Y="))
                    y = value.toInt();
                else if (line.startsWith("WIDTH="))
                    w = value.toInt();
                else if (line.startsWith("HEIGHT="))
                    h = value.toInt();
            }
            if (geometry.ok)
                windows.push_back({id, QRect(x, y, w, h)});
        }
        return windows;
    }

    // The program's window, once one is visible; none if it shows more
    // than one (it has a single top-level window, the backdrop).
    std::optional<WindowInfo> WaitForWindow()
    {
        std::vector<WindowInfo> windows;
        WaitUntil([&] {
            windows = VisibleWindows();
            return !windows.empty() || !Running();
        });
        if (windows.size() != 1) {
            ADD_FAILURE() << windows.size() << " visible windows of the program, not one";
            return std::nullopt;
        }
        return windows.front();
    }

private:
    const XSession& session_;
    Child child_;
    QString log_;
    bool started_ = false;
};

// Takes screenshots until the backdrop and the main window are in place
// (or the time is up) and returns the last one. Notes in
// `mainBeforeBackdrop` whether a screenshot caught the main window while
// the (white) root window still showed in a corner of the screen.
QImage WaitForLayout(const XSession& session, bool* mainBeforeBackdrop = nullptr)
{
    QImage shot;
    WaitUntil([&] {
        shot = session.Screenshot();
        if (shot.isNull())
            return false;
        if (mainBeforeBackdrop && MainWindowShown(shot))
            for (const QPoint& corner : {QPoint(0, 0), QPoint(1279, 0), QPoint(0, 1023), QPoint(1279, 1023)})
                *mainBeforeBackdrop = *mainBeforeBackdrop || shot.pixel(corner) == kWhite;
        return LayoutProblems(shot).empty();
    });
    return shot;
}

// Presses Right and reports whether lblV's text changed while lblA's did
// not: the arrow key reached trbV, not some other control.
::testing::AssertionResult RightKeyMovesV0Slider(const XSession& session)
{
    const QImage before = session.Screenshot();
    if (before.isNull())
        return ::testing::AssertionFailure() << "no screenshot";
    session.Key("Right");
    QImage after;
    const bool changed = WaitUntil([&] {
        after = session.Screenshot();
        return !after.isNull() && Client(after, kLblVArea) != Client(before, kLblVArea);
    });
    if (!changed)
        return ::testing::AssertionFailure() << "Right did not change the text under \"Rychlost v0\"";
    if (Client(after, kLblAArea) != Client(before, kLblAArea))
        return ::testing::AssertionFailure() << "Right changed the text under \"Zrychlení a\"";
    return ::testing::AssertionSuccess();
}

// The main window's area of a screenshot, without trbV: a mouse click
// anywhere ends the style's keyboard-focus cue on the slider's ticks.
QImage MainWindowLook(const QImage& shot)
{
    QImage look = shot.copy(kMainRect);
    for (int y = kTrbVRect.top(); y <= kTrbVRect.bottom(); ++y)
        for (int x = kTrbVRect.left(); x <= kTrbVRect.right(); ++x)
            look.setPixel(x, y, kBlack);
    return look;
}

// Where the screen is not black: the main window, drawn inside the backdrop.
QRect MainWindowOnScreen(const QImage& shot)
{
    return InkBox(shot, shot.rect(), kBlack);
}

// Whether the program shows one window, covering the screen and, where a
// window manager runs, full screen through it.
::testing::AssertionResult FullScreen(const XSession& session, const Program& program, bool withWindowManager)
{
    const std::vector<WindowInfo> windows = program.VisibleWindows();
    if (windows.size() != 1)
        return ::testing::AssertionFailure() << windows.size() << " visible windows of the program";
    const WindowInfo& window = windows.front();
    if (window.rect != kScreen)
        return ::testing::AssertionFailure() << "the window is " << Describe(window.rect);
    if (withWindowManager) {
        const QString state = session.Tool("xprop", {"-id", window.id, "_NET_WM_STATE"}).out;
        if (!state.contains("_NET_WM_STATE_FULLSCREEN"))
            return ::testing::AssertionFailure() << state.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Clicks the black area beside the main window and checks that the main
// window stays unchanged, the program's window active, with the keyboard on trbV.
void ExpectBackdropClickKeepsMainWindowInFront(const XSession& session, const WindowInfo& window, bool withWindowManager)
{
    const QImage before = WaitForLayout(session);
    ASSERT_EQ(LayoutProblems(before), "");
    session.Click(kBlackAreaPoint);
    QImage after;
    const bool restored = WaitUntilSteady([&] {
        after = session.Screenshot();
        return !after.isNull() && LayoutProblems(after).empty()
            && MainWindowLook(after) == MainWindowLook(before)
            && (!withWindowManager || session.ActiveWindow() == window.id);
    });
    EXPECT_TRUE(restored) << LayoutProblems(after);
    EXPECT_TRUE(MainWindowLook(after) == MainWindowLook(before)) << "the main window's look changed";
    if (withWindowManager) {
        EXPECT_EQ(session.ActiveWindow(), window.id);
    }
    WaitUntil([&] { return session.FocusedWindow() == window.id; });
    EXPECT_EQ(session.FocusedWindow(), window.id);
    EXPECT_TRUE(RightKeyMovesV0Slider(session));
}

using RealWindow = ::testing::Test;

// Case: start-up with a window manager.
TEST_F(RealWindow, WithWindowManagerMainWindowStandsCentredOnBlackWithFocusOnV0Slider)
{
    XSession session(true);
    Program program(session, g_program);
    ASSERT_TRUE(program.Started());
    bool mainBeforeBackdrop = false;
    const QImage shot = WaitForLayout(session, &mainBeforeBackdrop);
    ASSERT_FALSE(shot.isNull());
    shot.save("window_wm.png");
    EXPECT_EQ(LayoutProblems(shot), "");
    EXPECT_FALSE(mainBeforeBackdrop) << "the main window showed before the backdrop covered the screen";

    EXPECT_EQ(Describe(MainWindowOnScreen(shot)), Describe(kMainRect));

    const std::optional<WindowInfo> window = program.WaitForWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(session.Xdotool({"getwindowname", window->id}).out, "Kvarlet");
    WaitUntil([&] { return bool(FullScreen(session, program, true)); });
    EXPECT_TRUE(FullScreen(session, program, true));

    WaitUntil([&] { return session.FocusedWindow() == window->id && session.ActiveWindow() == window->id; });
    EXPECT_EQ(session.FocusedWindow(), window->id);
    EXPECT_EQ(session.ActiveWindow(), window->id);
    EXPECT_TRUE(RightKeyMovesV0Slider(session));
}

TEST_F(RealWindow, WithWindowManagerClickOnBackdropKeepsMainWindowWithFocus)
{
    XSession session(true);
    Program program(session, g_program);
    ASSERT_TRUE(program.Started());
    const std::optional<WindowInfo> window = program.WaitForWindow();
    ASSERT_TRUE(window);
    ExpectBackdropClickKeepsMainWindowInFront(session, *window, true);
    EXPECT_TRUE(program.Running());
}

TEST_F(RealWindow, WithWindowManagerCloseIconEndsProgramWithExitCodeZero)
{
    XSession session(true);
    Program program(session, g_program);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForWindow());
    ASSERT_EQ(LayoutProblems(WaitForLayout(session)), "");
    session.Click(kCloseIconPoint);
    EXPECT_EQ(program.WaitForExitCode(), 0);
}

// Openbox's Close (Alt+F4) sends WM_DELETE_WINDOW when the window takes
// part in that protocol and kills the client otherwise; exit code 0 and the
// protocol check together show the polite route was taken.
TEST_F(RealWindow, WithWindowManagerWindowManagerCloseEndsProgramWithoutWindowReappearing)
{
    XSession session(true);
    Program program(session, g_program);
    ASSERT_TRUE(program.Started());
    const std::optional<WindowInfo> window = program.WaitForWindow();
    ASSERT_TRUE(window);
    ASSERT_EQ(LayoutProblems(WaitForLayout(session)), "");
    EXPECT_TRUE(session.Tool("xprop", {"-id", window->id, "WM_PROTOCOLS"}).out.contains("WM_DELETE_WINDOW"));
    // Openbox applies Alt+F4 to the active window: the program's, for good.
    WaitUntilSteady([&] { return session.ActiveWindow() == window->id; });
    ASSERT_EQ(session.ActiveWindow(), window->id);

    session.Key("alt+F4");
    bool gone = false;
    int screenshots = 0;
    bool reappeared = false;
    WaitUntil([&] {
        const QImage shot = session.Screenshot();
        if (!shot.isNull()) {
            ++screenshots;
            const bool shown = MainWindowShown(shot);
            reappeared = reappeared || (gone && shown);
            gone = gone || !shown;
        }
        return !program.Running();
    });
    EXPECT_FALSE(reappeared) << "the main window showed again after it had disappeared";
    EXPECT_EQ(program.WaitForExitCode(0), 0);
    RecordProperty("screenshots_while_closing", screenshots);
}

// Case: no window manager at all. Qt's maximise alone does nothing here, so
// this is where a backdrop that does not cover the screen shows.
TEST_F(RealWindow, WithoutWindowManagerBackdropCoversScreenAndMainWindowStaysInFront)
{
    XSession session(false);
    Program program(session, g_program);
    ASSERT_TRUE(program.Started());
    bool mainBeforeBackdrop = false;
    const QImage shot = WaitForLayout(session, &mainBeforeBackdrop);
    ASSERT_FALSE(shot.isNull());
    shot.save("window_bare.png");
    EXPECT_EQ(LayoutProblems(shot), "");
    EXPECT_FALSE(mainBeforeBackdrop) << "the main window showed before the backdrop covered the screen";

    EXPECT_EQ(Describe(MainWindowOnScreen(shot)), Describe(kMainRect));

    const std::optional<WindowInfo> window = program.WaitForWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(FullScreen(session, program, false));

    ExpectBackdropClickKeepsMainWindowInFront(session, *window, false);

    session.Click(kCloseIconPoint);
    EXPECT_EQ(program.WaitForExitCode(), 0);
}

// Case: the main window's description is damaged. Only the exception box
// shows; after OK the program ends with exit code 0.
TEST_F(RealWindow, BrokenFormShowsOnlyExceptionBoxAndExitsZero)
{
    XSession session(true);
    Program program(session, g_brokenProgram);
    ASSERT_TRUE(program.Started());
    std::vector<WindowInfo> windows;
    ASSERT_TRUE(WaitUntil([&] {
        windows = program.VisibleWindows();
        return !windows.empty() || !program.Running();
    })) << "no window appeared";
    ASSERT_EQ(windows.size(), 1u);
    const WindowInfo box = windows.front();
    EXPECT_LT(box.rect.width(), kMainRect.width());
    EXPECT_LT(box.rect.height(), kMainRect.height());
    EXPECT_EQ(session.Xdotool({"getwindowname", box.id}).out, "Kvarlet");

    // The box has been painted once something other than the white root
    // shows where it stands.
    QImage shot;
    WaitUntil([&] {
        shot = session.Screenshot();
        return !shot.isNull() && InkBox(shot, box.rect.intersected(kScreen), kWhite).isValid();
    });
    ASSERT_FALSE(shot.isNull());
    shot.save("broken_form.png");
    // No backdrop: the corners show the root window, not black.
    for (const QPoint& corner : {QPoint(0, 0), QPoint(1279, 0), QPoint(0, 1023), QPoint(1279, 1023)})
        EXPECT_NE(shot.pixel(corner), kBlack) << corner.x() << ", " << corner.y();
    EXPECT_FALSE(MainWindowShown(shot));

    session.Xdotool({"windowactivate", "--sync", box.id});
    session.Key("Return");
    bool mainWindowShown = false;
    WaitUntil([&] {
        for (const WindowInfo& w : program.VisibleWindows())
            mainWindowShown = mainWindowShown || w.rect.width() >= kMainRect.width();
        return !program.Running();
    });
    EXPECT_FALSE(mainWindowShown) << "a large window showed after the box was dismissed";
    EXPECT_EQ(program.WaitForExitCode(0), 0);
}

// What the screen shows of the program at one resolution.
struct ResolutionLook {
    std::string layoutProblems;
    QRect boat;            // the ink of the boat picture, client coordinates
    QRect axisNumber;      // the ink of the velocity axis's top number "50"
    QImage storedFontText; // labels with pixel-sized fonts, which must not scale
};

ResolutionLook LookAt(int dpi)
{
    XSession session(true, dpi);
    Program program(session, g_program);
    ResolutionLook look;
    if (!program.Started() || !program.WaitForWindow()) {
        look.layoutProblems = "the program did not show its window";
        return look;
    }
    const QImage shot = WaitForLayout(session);
    if (shot.isNull()) {
        look.layoutProblems = "no screenshot";
        return look;
    }
    shot.save(QString("window_%1ppi.png").arg(dpi));
    look.layoutProblems = LayoutProblems(shot);
    const QImage client = shot.copy(kMainRect);
    // The boat stands at client y 37, centred on x 400, its hull in the band
    // (y 97..127). Beside it in x 200..619 nothing else is drawn, except
    // the title banner down to y 42 left of x 335.
    look.boat = InkBox(client, QRect(335, 37, 285, 7), kWindowColour)
        | InkBox(client, QRect(200, 44, 420, 52), kWindowColour)
        | InkBox(client, QRect(200, 97, 420, 31), kTeal);
    // Left of the velocity panel (x 36) only the axis numbers are drawn;
    // "50" is centred on client y 212.
    look.axisNumber = InkBox(client, QRect(0, 185, 35, 55), kWindowColour);
    // Label1, Label2, Label4, lblV, lblA, lblAindex and Label5.
    look.storedFontText = client.copy(QRect(0, 486, 660, 44));
    return look;
}

// Case: 120 pixels per inch. The window is not scaled, but the boat (a
// metafile) and the point-sized axis numbers follow the screen.
TEST_F(RealWindow, At120PpiWindowKeepsItsSizeWhileBoatAndAxisNumbersGrow)
{
    const ResolutionLook at96 = LookAt(96);
    const ResolutionLook at120 = LookAt(120);
    EXPECT_EQ(at96.layoutProblems, "");
    EXPECT_EQ(at120.layoutProblems, "");
    ASSERT_TRUE(at96.boat.isValid());
    ASSERT_TRUE(at120.boat.isValid());

    // At 96 ppi the picture is 143×70 at (400 - 143/2, 37) = (329, 37), and
    // its drawing reaches the picture's left and bottom edges.
    EXPECT_EQ(at96.boat.left(), 329) << Describe(at96.boat);
    EXPECT_EQ(at96.boat.bottom(), 37 + 70 - 1) << Describe(at96.boat);
    // At 120 ppi it is 178×87 at (400 - 178/2, 37) = (311, 37): the same
    // drawing, stretched by 178/143 and 87/70 from the picture's corner
    // (within a pixel and a half for the rasterising of its edges).
    const double sx = 178.0 / 143.0, sy = 87.0 / 70.0;
    const std::string sizes = Describe(at96.boat) + " at 96 ppi, " + Describe(at120.boat) + " at 120";
    EXPECT_NEAR(at120.boat.left(), 311 + (at96.boat.left() - 329) * sx, 1.5) << sizes;
    EXPECT_NEAR(at120.boat.right() + 1, 311 + (at96.boat.right() + 1 - 329) * sx, 1.5) << sizes;
    EXPECT_NEAR(at120.boat.top(), 37 + (at96.boat.top() - 37) * sy, 1.5) << sizes;
    EXPECT_NEAR(at120.boat.bottom() + 1, 37 + (at96.boat.bottom() + 1 - 37) * sy, 1.5) << sizes;

    // 14 points: a 19 px font at 96 ppi, 23 px at 120; the digits' ink
    // grows with it.
    ASSERT_TRUE(at96.axisNumber.isValid());
    ASSERT_TRUE(at120.axisNumber.isValid());
    EXPECT_NEAR(at120.axisNumber.height(), at96.axisNumber.height() * 120.0 / 96.0, 1.0)
        << Describe(at96.axisNumber) << " at 96 ppi, " << Describe(at120.axisNumber) << " at 120";

    EXPECT_TRUE(at96.storedFontText == at120.storedFontText) << "labels with stored pixel fonts changed";
}


// ---- High density ----------------------------------------------------------

// The window as a screen of one density shows it, in screen pixels.
struct DensityLook {
    std::string problems;
    QRect window;
    QImage pixels;
};

// A screen large enough for the scaled window; `variable` is one of the
// user's own Qt variables (QT_SCALE_FACTOR, say) with its value, if any.
const QSize kLargeScreen(2560, 1600);

struct UserVariable {
    const char* name = nullptr;
    const char* value = nullptr;
};

DensityLook LookAtDensity(int dpi, QSize windowSize, UserVariable variable = {}, QSize screen = kLargeScreen)
{
    XSession session(true, dpi, screen);
    if (variable.name)
        session.SetVariable(variable.name, variable.value);
    Program program(session, g_program);
    DensityLook look;
    if (!program.WaitForWindow()) {
        look.problems = "no window";
        return look;
    }
    // Until the main window is drawn at its size: its background at a
    // plain point, scaled.
    QImage shot;
    WaitUntilSteady([&] {
        shot = session.Screenshot();
        if (shot.isNull())
            return false;
        look.window = MainWindowOnScreen(shot);
        const QPoint plain = look.window.topLeft() + kPlainPoints[4] * windowSize.width() / kMainRect.width();
        return look.window.size() == windowSize && shot.pixel(plain) == kWindowColour;
    });
    if (shot.isNull()) {
        look.problems = "no screenshot";
        return look;
    }
    if (look.window.size() != windowSize) {
        look.problems = "the main window is " + Describe(look.window);
        return look;
    }
    look.pixels = shot.copy(look.window);
    look.pixels.save(QString("window_%1dpi%2.png")
                         .arg(dpi)
                         .arg(variable.name ? QString("_%1=%2").arg(variable.name, variable.value) : QString()));
    return look;
}

// Each 2×2 block of pixels averaged into one: the 2× window as a 1×
// screen would show it.
QImage HalveByAveraging(const QImage& image)
{
    QImage half(image.width() / 2, image.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const QRgb c = image.pixel(2 * x + d.x(), 2 * y + d.y());
                r += qRed(c), g += qGreen(c), b += qBlue(c);
            }
            half.setPixel(x, y, qRgb((r + 2) / 4, (g + 2) / 4, (b + 2) / 4));
        }
    return half;
}

// The share of pixels, in per mille, whose colour differs by more than a
// quarter of the range in some channel, comparing `a` with `b` moved by
// `shift` (over the part both cover).
double DifferentPerMille(const QImage& a, const QImage& b, QPoint shift = {})
{
    const QRect common = QRect(QPoint(0, 0), a.size()) & QRect(shift, b.size());
    int different = 0;
    for (int y = common.top(); y <= common.bottom(); ++y)
        for (int x = common.left(); x <= common.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x - shift.x(), y - shift.y());
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            different += d > 64;
        }
    return 1000.0 * different / (common.width() * common.height());
}

// Whether the velocity axis's numbers at the top and bottom read "50" and
// "-50": left of the panel (window x 0..35 at 96 dpi) "-50" has the ink of
// "50" and a minus before it, and nothing reaches the window's left edge.
std::string MinusSignProblems(const DensityLook& look)
{
    const double f = look.pixels.width() / double(kMainRect.width());
    const auto area = [f](int top, int bottom) { return QRect(0, int(top * f), int(36 * f), int((bottom - top) * f)); };
    const QRect fifty = InkBox(look.pixels, area(185, 240), kWindowColour);
    const QRect minusFifty = InkBox(look.pixels, area(420, 470), kWindowColour);
    std::ostringstream problems;
    if (!fifty.isValid() || !minusFifty.isValid())
        return "no axis numbers";
    if (minusFifty.left() == 0 || fifty.left() == 0)
        problems << "an axis number is cut off at the window's left edge; ";
    // The minus is at least a fifth as wide as the two digits.
    if (minusFifty.width() < fifty.width() * 6 / 5)
        problems << "\"-50\" is " << minusFifty.width() << " px wide and \"50\" " << fifty.width() << ": no minus sign; ";
    return problems.str();
}

// Case: densities from 96 to 192 dpi, and a user's own Qt variables. Up
// to 120 dpi the window keeps its pixels; from 144 dpi it is drawn as at
// 96 and scaled by dpi/96, centred; QT_SCALE_FACTOR multiplies, but never
// below one pixel per logical pixel; a forced font resolution (QT_FONT_DPI)
// changes nothing of the 96-dpi window.
TEST_F(RealWindow, FromHighDensityOnTheWindowIsScaledWholeAndCentred)
{
    struct Case {
        int dpi;
        UserVariable variable;
        QSize window;
        QSize screen = kLargeScreen;
    };
    // 3 on 1280×1024 is lowered to fit: 3 × 0.533 (FitFactor's thousandths
    // of 1280 / 2400), a window of 1279×959.
    const Case cases[] = {{96, {}, {800, 600}},
                          {120, {}, {800, 600}},
                          {144, {}, {1200, 900}},
                          {192, {}, {1600, 1200}},
                          {96, {"QT_SCALE_FACTOR", "2"}, {1600, 1200}},
                          {96, {"QT_FONT_DPI", "300"}, {800, 600}},
                          {96, {"QT_SCALE_FACTOR", "0.5"}, {800, 600}},
                          {96, {"QT_SCALE_FACTOR", "0.75"}, {800, 600}},
                          {96, {"QT_SCREEN_SCALE_FACTORS", "2"}, {1600, 1200}},
                          {96, {"QT_SCREEN_SCALE_FACTORS", "0.5"}, {800, 600}},
                          {96, {"QT_SCALE_FACTOR", "3"}, {1279, 959}, {1280, 1024}},
                          {96, {"QT_SCREEN_SCALE_FACTORS", "3"}, {1279, 959}, {1280, 1024}}};
    QImage at96;
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.dpi) + " dpi"
            + (c.variable.name ? std::string(" ") + c.variable.name + "=" + c.variable.value : "");
        const DensityLook look = LookAtDensity(c.dpi, c.window, c.variable, c.screen);
        ASSERT_EQ(look.problems, "") << name;
        const QRect centred(QPoint((c.screen.width() - c.window.width()) / 2, (c.screen.height() - c.window.height()) / 2), c.window);
        EXPECT_EQ(Describe(look.window), Describe(centred)) << name;
        EXPECT_EQ(MinusSignProblems(look), "") << name;
        if (c.dpi == 96 && !c.variable.name) {
            at96 = look.pixels;
        } else if (c.dpi == 96 && c.window == kMainRect.size() && !at96.isNull()) {
            EXPECT_EQ(DifferentPerMille(look.pixels, at96), 0.0) << name << ": not the 96-dpi window's pixels";
        }
        if (c.window.width() != 2 * kMainRect.width() || at96.isNull())
            continue;
        // Twice the size: averaged back down it is the 96-dpi window, but
        // for the edges of text and lines drawn at the finer resolution.
        // The same window one pixel off differs many times more.
        const QImage halved = HalveByAveraging(look.pixels);
        halved.save(QString::fromStdString("halved_" + std::to_string(c.dpi) + ".png"));
        const double same = DifferentPerMille(halved, at96);
        const double shiftedX = DifferentPerMille(halved, at96, {1, 0});
        const double shiftedY = DifferentPerMille(halved, at96, {0, 1});
        std::printf("%s: %.2f per mille of the pixels differ from 96 dpi; moved by a pixel %.2f and %.2f\n", name.c_str(), same, shiftedX, shiftedY);
        EXPECT_LT(same, 5.0) << name;
        EXPECT_GT(std::min(shiftedX, shiftedY), 5.0) << name << ": the measure cannot see a pixel's shift";
    }
}

} // namespace
