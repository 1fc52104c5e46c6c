#include "platform/qt/ScreenScaling.h"

#include "platform/qt/X11.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace platform {

bool ScaleByScreen(const ScalingInputs& in)
{
    // The user's own choice keeps its meaning in Qt: 0 never scales, 1
    // scales by the screen at any resolution.
    if (in.enableHighDpiScaling && *in.enableHighDpiScaling)
        return in.enableHighDpiScaling[0] != '0';
    // Factors the user gave for the screens replace the resolution's; the
    // window is drawn as at 96 dpi and scaled by them.
    if (in.screenScaleFactors && *in.screenScaleFactors)
        return true;
    return in.dpi >= ScaleFromDpi;
}

double UserScreenFactor(const char* screenScaleFactors, const char* monitorName, bool firstScreen)
{
    if (!screenScaleFactors)
        return 0;
    const QString name = QString::fromUtf8(monitorName ? monitorName : "");
    const QStringList entries =
        QString::fromUtf8(screenScaleFactors).split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    int index = 0;
    for (const QString& entry : entries) {
        const qsizetype equals = entry.indexOf(u'=');
        bool valid = false;
        const double factor = entry.mid(equals + 1).toDouble(&valid);
        const bool ours = equals >= 0 ? !name.isEmpty() && entry.left(equals) == name : firstScreen && index == 0;
        if (equals < 0)
            ++index;
        if (ours)
            return valid && std::isfinite(factor) && factor > 0 ? factor : 0;
    }
    return 0;
}

namespace {
QString g_programScreen;
// The user's own choices at start, before the program set its own.
QByteArray g_userEnable;
bool g_userFactors = false;
} // namespace

double FormPixelsPerPixel(const ScalingInputs& inputs, int monitorWidth, int monitorHeight, int neededWidth,
                          int neededHeight)
{
    const double screenFactor = ScaleByScreen(inputs) ? std::max(inputs.dpi, 96) / 96.0 : 1.0;
    return screenFactor * FitFactor(monitorWidth, monitorHeight, screenFactor, neededWidth, neededHeight);
}

double HostedFormScale(double windowRatio, int monitorWidth, int monitorHeight, int neededWidth, int neededHeight)
{
    if (g_userFactors || windowRatio <= 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return 1;
    const double wanted = FormPixelsPerPixel({x11::CurrentResourceDpi(), g_userEnable.constData(), nullptr},
                                             monitorWidth, monitorHeight, neededWidth, neededHeight);
    const double scale = wanted / windowRatio;
    // Qt's factor at start is this one rounded to a thousandth (FitFactor).
    return std::abs(scale - 1) < 1e-3 ? 1 : scale;
}

void FollowScreen(QObject* context, std::function<void()> changed)
{
    // The X events come before Qt has made its screens of them, and a
    // change of mode is a burst of them: the placement waits for the last.
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, context, std::move(changed));
    const QPointer<QTimer> guarded(timer);
    const auto poke = [guarded] {
        if (guarded)
            guarded->start();
    };
    const auto watch = [timer, poke](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, timer, poke);
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, timer, poke);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, timer, [watch, poke](QScreen* screen) {
        watch(screen);
        poke();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, timer, poke);
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, timer, poke);
    x11::OnScreenEvents(poke);
}

double FitFactor(int monitorWidth, int monitorHeight, double screenFactor, int neededWidth, int neededHeight)
{
    if (monitorWidth <= 0 || monitorHeight <= 0 || neededWidth <= 0 || neededHeight <= 0 || screenFactor <= 0)
        return 1;
    const double fit = std::min(monitorWidth / (neededWidth * screenFactor), monitorHeight / (neededHeight * screenFactor));
    // Rounded down to a thousandth, so that Qt's rounding of the scaled
    // size never makes it a pixel larger than the monitor.
    return fit >= 1 ? 1 : std::floor(fit * 1000) / 1000;
}

QScreen* ProgramScreen()
{
    if (g_programScreen.isEmpty())
        return nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == g_programScreen)
            return screen;
    return nullptr;
}

void ChooseScreenScaling(int dpi, const ProgramMonitorInputs& monitor)
{
    const QByteArray enable = qgetenv("QT_ENABLE_HIGHDPI_SCALING");
    QByteArray factors = qgetenv("QT_SCREEN_SCALE_FACTORS");
    bool scale = ScaleByScreen({dpi, enable.constData(), factors.constData()});
    g_userEnable = enable;
    g_userFactors = !factors.isEmpty() || !qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR");
    bool given = false;
    const double asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
    double user = given && asked > 0 ? asked : 1.0;
    // The user's factor for the program's monitor becomes the one factor
    // Qt applies (QT_SCALE_FACTOR, multiplied with one the user gave), so
    // that the bounds below hold for it too: Qt would apply a screen
    // factor as given (3 on 1280×1024 put Start off the screen). Where
    // the variable names no factor for that monitor it is left to Qt.
    const double userScreen = scale && !factors.isEmpty() && monitor.name
                                  ? UserScreenFactor(factors.constData(), monitor.name, monitor.firstScreen)
                                  : 0;
    if (userScreen > 0) {
        user *= userScreen;
        qputenv("QT_SCALE_FACTOR", QByteArray::number(user));
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
        factors.clear();
        scale = false;
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", scale ? "1" : "0");
    g_programScreen = monitor.name ? QString::fromUtf8(monitor.name) : QString();
    // A monitor too small for the forms at the screen's factor (a 1024×600
    // netbook at 144 dpi): the factor is lowered until they fit, rather than
    // the main window being cut off; screen factors the user set are left
    // alone. Never below one pixel per logical pixel: Qt 6.4's xcb platform paints
    // no child widget at all below that (a plain Qt window shows only its
    // background): what a monitor smaller than the forms themselves
    // (640×480) lacks is made up by drawing them scaled (HostedFormScale).
    //
    // A user's QT_SCALE_FACTOR is held to the same bounds: lowered where the
    // forms would not fit at it (2 on 1280×1024 put Start off the screen),
    // raised to one pixel per logical pixel where it asks for less (Qt 6.4
    // showed a black screen at 0.5, the form cropped without its controls
    // at 0.75).
    if (factors.isEmpty()) {
        const double screenFactor = scale ? std::max(dpi, 96) / 96.0 : 1.0;
        const double fitted = std::max(
            user * FitFactor(monitor.width, monitor.height, screenFactor * user, monitor.neededWidth, monitor.neededHeight),
            1 / screenFactor);
        if (fitted != user)
            qputenv("QT_SCALE_FACTOR", QByteArray::number(fitted));
    }
    // The factor is the resolution's own (1.5 at 144 dpi), not rounded to
    // a whole number, so the window keeps its physical size; Qt then
    // presents 96 dpi to the program. A user's QT_SCALE_FACTOR multiplies
    // it, as in any Qt program, within the bounds above.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

} // namespace platform
