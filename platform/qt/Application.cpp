#include "platform/Application.h"
#include "platform/qt/Forms.h"
#include "platform/qt/Application.h"

#include "platform/qt/Native.h"
#include "platform/Accessibility.h"
#include "platform/FormLoader.h"
#include "platform/Forms.h"
#include "platform/Font.h"
#include "platform/qt/FontSetup.h"
#include "platform/Graphics.h"
#include "platform/qt/ScaledText.h"
#include "platform/qt/ScreenScaling.h"
#include "platform/qt/Session.h"
#include "platform/qt/X11.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Catches what escapes any event delivery, so nothing unwinds through Qt.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            Application->HandleException(nullptr);
            return false;
        }
    }
};

// "-platform xcb" is added when the program chooses the window system.
int g_argc = 1;
char g_arg0[] = "kvarlet";
char g_platformOption[] = "-platform";
char g_platformXcb[] = "xcb";
char* g_argv[] = {g_arg0, nullptr, nullptr, nullptr};

TApplication applicationObject;

// Qt's Wayland plugin, finding no compositor, aborts with advice to
// reinstall: where the user chose it, the compositor's socket is tried
// first, and the line says where none answered.
void CheckWaylandCompositor()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return; // a connection handed over by whoever started the program
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (path.isEmpty())
        path = "wayland-0";
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            platform::EndWithMessage(("kvarlet: no Wayland compositor at \"" + path.toStdString()
                                      + "\" (XDG_RUNTIME_DIR is not set)\n").c_str());
        path = runtime + '/' + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return; // libwayland refuses it too, and says so
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const int connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(fd);
    if (connected != 0)
        platform::EndWithMessage(
            ("kvarlet: no Wayland compositor at " + path.toStdString() + " (" + std::strerror(error) + ")\n").c_str());
}

// The program runs on Qt's xcb platform, through Xwayland in a Wayland
// session, unless the user chose a platform in QT_QPA_PLATFORM (the tests'
// offscreen platform, or wayland on purpose): its one full-screen window
// works through Qt's Wayland plugin too (sway), but keyboard, sound and the
// screen reader are tested on X11 only.
//
// Without a reachable X server Qt's xcb platform aborts and suggests
// reinstalling the program, or waits without end for a server that does
// not answer: where the program runs on xcb, chosen or by the user, the
// server is probed first and the message says what is wrong.
std::unique_ptr<x11::DisplayProbe> CheckWindowSystem()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    const QByteArray platform = chosen.contains(':') ? chosen.left(chosen.indexOf(':')) : chosen;
    if (platform.startsWith("wayland"))
        CheckWaylandCompositor();
    if (!platform.isEmpty() && platform != "xcb")
        return nullptr;
    // In a Wayland session the missing piece is Xwayland, not a session.
    const char* advice = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        ? "start it from a graphical session"
        : "in a Wayland session the program needs Xwayland";
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        platform::EndWithMessage(
            (std::string("kvarlet: no X display to open (DISPLAY is not set); ") + advice + "\n").c_str());
    auto probe = std::make_unique<x11::DisplayProbe>(display);
    if (!probe->Reachable()) {
        const std::string why = !probe->Answered()        ? " (it does not answer)"
                                : probe->Refusal().empty() ? ""
                                                           : " (refused: " + probe->Refusal() + ")";
        platform::EndWithMessage(("kvarlet: cannot connect to the X display \"" + display.toStdString() + "\"" + why
                                  + "; " + advice + "\n")
                                     .c_str());
    }
    if (platform.isEmpty()) {
        g_argv[1] = g_platformOption;
        g_argv[2] = g_platformXcb;
        g_argc = 3;
    }
    return probe;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// Qt 6.8 and later switch a C or POSIX character type to C.UTF-8 by
// themselves, with a four-line warning at every start (a desktop launcher
// or a kiosk session often gives no locale at all). The program's text is
// UTF-8 throughout, so it asks for C.UTF-8 itself; only the character type
// changes, every other category stays C.
void PreferUtf8CharacterType()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value ? value : nullptr;
    };
    const char* all = set("LC_ALL");
    const char* effective = all ? all : set("LC_CTYPE") ? set("LC_CTYPE") : set("LANG") ? set("LANG") : "C";
    if (std::strcmp(effective, "C") != 0 && std::strcmp(effective, "POSIX") != 0)
        return;
    if (all) {
        // LC_ALL=C overrides every category: the same as C everywhere but
        // in the character type.
        for (const char* name : {"LC_ALL", "LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC", "LC_TIME",
                                 "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT",
                                 "LC_IDENTIFICATION"})
            unsetenv(name);
        setenv("LANG", "C", 1);
    }
    setenv("LC_CTYPE", "C.UTF-8", 1);
}
#endif

} // namespace

TApplication* Application = &applicationObject;

TApplication::TApplication() : TComponent(nullptr), native_(std::make_unique<Native>())
{
    SetHandlerExceptionSink([this] { HandleException(nullptr); });
    SetFormHost(this);
}

TApplication::~TApplication()
{
    Finalize();
    SetFormHost(nullptr);
    SetHandlerExceptionSink(nullptr);
}

void TApplication::Initialize()
{
    if (native_->qapp)
        return;
    // First: the probe and every library after it open files.
    platform::CheckDescriptorsForStartUp();
    // Held until Qt has its own connection (see x11::DisplayProbe).
    auto probe = CheckWindowSystem();
    // On X11 the density is the desktop's (Xft.dpi, read by the probe), and
    // the design's pixels follow it as a whole (ChooseScreenScaling); a
    // forced font resolution would grow only the point-sized text and the
    // boat, out of the pixel layout (at 300: the hull clipped in the graph,
    // the axis numbers cut off). The offscreen platform, with no desktop,
    // keeps it: there it stands for the desktop's resolution.
    if (probe)
        qunsetenv("QT_FONT_DPI");
    // The monitor the one window goes full screen on, and whether the forms
    // fit it at the screen's factor.
    const std::optional<x11::Monitor> monitor = probe ? probe->ProgramMonitor() : std::nullopt;
    const auto [neededWidth, neededHeight] = RoomForHostedForms();
    platform::ChooseScreenScaling(probe ? probe->ResourceDpi() : 0,
                                  monitor ? platform::ProgramMonitorInputs{monitor->name.c_str(), monitor->width,
                                                                           monitor->height, neededWidth, neededHeight,
                                                                           monitor->firstScreen}
                                          : platform::ProgramMonitorInputs{});
    platform::FontConfigurationReader fontConfiguration;
    // The X window class and the Wayland app id, by which a desktop ties the
    // windows to the installed desktop entry.
    QCoreApplication::setApplicationName(QStringLiteral("Kvarlet"));
    QGuiApplication::setDesktopFileName(QStringLiteral("cz.kvarlet.Kvarlet"));
    platform::GuardStartUp();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    PreferUtf8CharacterType();
#endif
    native_->qapp = std::make_unique<GuardedApplication>(g_argc, g_argv);
    probe.reset();
    platform::WatchSession();
    // The first active window of the program's marks the end of start-up.
    QObject::connect(native_->qapp.get(), &QGuiApplication::focusWindowChanged, native_->qapp.get(), [](QWindow* window) {
        if (window)
            platform::ProgramActivated();
    });
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(platform::CreateWidgetStyle());
    // The icon's two sizes, decoded when the program was built, else read as
    // PNG from the program image: no MIME database for a file name.
    QIcon icon;
    for (const char* name : {":/icons/MAINICON-32.png", ":/icons/MAINICON-16.png"}) {
        QImage image = PredecodedImage(QString::fromLatin1(name));
        if (image.isNull()) {
            const QResource png(QString::fromLatin1(name));
            if (png.isValid() && png.compressionAlgorithm() == QResource::NoCompression)
                image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
        }
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
    fontConfiguration.Wait();
    platform::RegisterCarriedFonts();
    QApplication::setFont(ToQFont(TFont()));
    platform::InstallAccessibility();
}

bool TApplication::Initialized() const { return native_->qapp != nullptr; }

void TApplication::SetTitle(const String& title)
{
    title_ = title;
    if (native_->qapp)
        QApplication::setApplicationDisplayName(QString::fromStdString(title));
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TForm*>(Components(i)))
            WidgetOf(form)->setWindowTitle(QString::fromStdString(title));
}

void TApplication::FormCreated(TForm* form)
{
    form->AfterConstruction();
}

namespace {

// A window manager in its first moments (an autostart entry, a kiosk
// session) can lose a map or activation request, and the program would sit
// with no window. Until the forms that should be visible are on the screen
// and one of them has been active, each check asks again for what is
// missing. Activation is asked for only before the program was ever active,
// so a user who has moved on to another program is not interrupted.
void WatchWindowsAppear(TApplication& app, QObject* parent)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    constexpr int kFirstCheckMs = 400;
    constexpr int kCheckEveryMs = 700;
    constexpr int kGiveUpMs = 30000;
    auto* timer = new QTimer(parent);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [&app, timer, elapsed = kFirstCheckMs]() mutable {
        bool missing = false;
        for (int i = 0; i < app.ComponentCount(); ++i) {
            auto* form = dynamic_cast<TForm*>(app.Components(i));
            if (form && form->Visible() && !OnScreen(*form)) {
                ShowAgain(*form);
                missing = true;
            }
        }
        const bool started = platform::ProgramHasBeenActive();
        if (!missing && !started && app.MainForm() && app.MainForm()->Visible())
            WidgetOf(app.MainForm())->activateWindow(); // its activation brings the rest
        if ((!missing && started) || elapsed >= kGiveUpMs) {
            timer->deleteLater();
            return;
        }
        elapsed += kCheckEveryMs;
        timer->start(kCheckEveryMs);
    });
    timer->start(kFirstCheckMs);
}

} // namespace

void TApplication::Run()
{
    if (!native_->qapp)
        Initialize();
    if (mainForm_)
        mainForm_->Show();
    WatchWindowsAppear(*this, native_->qapp.get());
    native_->running = true;
    QApplication::exec();
    native_->running = false;
}

void TApplication::Terminate()
{
    PostQuitMessage(0);
}

void TApplication::ShowException(const Exception* e)
{
    // Qt survives no failed allocation, and an exception that comes from
    // one (Qt's containers throw std::bad_alloc) means the box itself could
    // not be built: it would crash or stay blank in front of the black
    // backdrop. Where even a modest block cannot be had, end with a line.
    constexpr std::size_t kBoxNeeds = 16 << 20;
    if (void* room = std::malloc(kBoxNeeds))
        std::free(room);
    else
        platform::EndWithMessage("kvarlet: out of memory\n");
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_), QString::fromStdString(e ? e->Message : String()),
                    QMessageBox::Ok);
    box.exec();
}

void TApplication::Finalize()
{
    DestroyComponents();
    mainForm_ = nullptr;
    native_->qapp.reset();
}

void PostQuitMessage(int exitCode)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}
