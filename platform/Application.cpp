#include "platform/Application.h"

#include "platform/Accessibility.h"
#include "platform/Forms.h"
#include "platform/Font.h"
#include "platform/FontSetup.h"
#include "platform/Graphics.h"
#include "platform/X11.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QMessageBox>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>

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

int g_argc = 1;
char g_arg0[] = "kvarlet";
char* g_argv[] = {g_arg0, nullptr};

TApplication applicationObject;

// Without a reachable X server Qt's xcb platform aborts and suggests
// reinstalling the program, which misleads whoever started it from a text
// console or over ssh. Probe the server first and say what is wrong. Only
// the case in which Qt would use xcb is probed: a chosen QT_QPA_PLATFORM
// (the tests' offscreen platform) or a Wayland session is left to Qt.
std::unique_ptr<x11::DisplayProbe> ExitUnlessDisplayReachable()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        std::fprintf(stderr, "kvarlet: no X display to open (DISPLAY is not set); start it from a graphical session\n");
        std::exit(1);
    }
    auto probe = std::make_unique<x11::DisplayProbe>(display);
    if (!probe->Reachable()) {
        std::fprintf(stderr, "kvarlet: cannot connect to the X display \"%s\"; start it from a graphical session\n",
                     display.constData());
        std::exit(1);
    }
    return probe;
}

} // namespace

TApplication* Application = &applicationObject;

TApplication::TApplication() : TComponent(nullptr)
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
    if (qapp_)
        return;
    // The window keeps its pixel layout at any resolution.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Held until Qt has its own connection (see x11::DisplayProbe).
    auto probe = ExitUnlessDisplayReachable();
    platform::FontConfigurationReader fontConfiguration;
    // The X window class and the Wayland app id, by which a desktop ties the
    // windows to the installed desktop entry.
    QCoreApplication::setApplicationName(QStringLiteral("Kvarlet"));
    QGuiApplication::setDesktopFileName(QStringLiteral("cz.kvarlet.Kvarlet"));
    qapp_ = std::make_unique<GuardedApplication>(g_argc, g_argv);
    probe.reset();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStringLiteral("Fusion"));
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
    QApplication::setFont(TFont().ToQFont());
    platform::InstallAccessibility();
}

void TApplication::SetTitle(const String& title)
{
    title_ = title;
    if (qapp_)
        QApplication::setApplicationDisplayName(QString::fromStdString(title));
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TForm*>(Components(i)))
            form->Widget()->setWindowTitle(QString::fromStdString(title));
}

void TApplication::FormCreated(TForm* form)
{
    form->AfterConstruction();
}

void TApplication::Run()
{
    if (!qapp_)
        Initialize();
    if (mainForm_)
        mainForm_->Show();
    running_ = true;
    QApplication::exec();
    running_ = false;
}

void TApplication::Terminate()
{
    PostQuitMessage(0);
}

void TApplication::ShowException(const Exception* e)
{
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_), QString::fromStdString(e ? e->Message : String()),
                    QMessageBox::Ok);
    box.exec();
}

void TApplication::HandleException(TObject* sender)
{
    try {
        throw;
    } catch (const Exception& e) {
        if (OnException) OnException(sender, e);
        else ShowException(&e);
    } catch (...) {
        const Exception blank{String()};
        if (OnException) OnException(sender, blank);
        else ShowException(&blank);
    }
}

void TApplication::Finalize()
{
    DestroyComponents();
    mainForm_ = nullptr;
    qapp_.reset();
}

void PostQuitMessage(int exitCode)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}
