#include "platform/qt/ScreenScaling.h"

#include <QGuiApplication>
#include <QScreen>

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

namespace {
QString g_programScreen;
} // namespace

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
    const QByteArray factors = qgetenv("QT_SCREEN_SCALE_FACTORS");
    const bool scale = ScaleByScreen({dpi, enable.constData(), factors.constData()});
    qputenv("QT_ENABLE_HIGHDPI_SCALING", scale ? "1" : "0");
    g_programScreen = monitor.name ? QString::fromUtf8(monitor.name) : QString();
    // A monitor too small for the forms at the screen's factor (a 1024×600
    // netbook at 144 dpi): the factor is lowered until they fit, rather than
    // the main window being cut off; a factor the user set is left alone.
    // Never below one pixel per logical pixel: Qt 6.4's xcb platform paints
    // no child widget at all below that (a plain Qt window shows only its
    // background), so a monitor smaller than the forms themselves (640×480)
    // shows their centre.
    //
    // A user's QT_SCALE_FACTOR is held to the same bounds: lowered where the
    // forms would not fit at it (2 on 1280×1024 put Start off the screen),
    // raised to one pixel per logical pixel where it asks for less (Qt 6.4
    // showed a black screen at 0.5, the form cropped without its controls
    // at 0.75).
    if (factors.isEmpty()) {
        const double screenFactor = scale ? std::max(dpi, 96) / 96.0 : 1.0;
        bool given = false;
        const double asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
        const double user = given && asked > 0 ? asked : 1.0;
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
