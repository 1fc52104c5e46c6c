#include "platform/ScreenScaling.h"

#include <QGuiApplication>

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

void ChooseScreenScaling(int dpi)
{
    const QByteArray enable = qgetenv("QT_ENABLE_HIGHDPI_SCALING");
    const QByteArray factors = qgetenv("QT_SCREEN_SCALE_FACTORS");
    const bool scale = ScaleByScreen({dpi, enable.constData(), factors.constData()});
    qputenv("QT_ENABLE_HIGHDPI_SCALING", scale ? "1" : "0");
    // The factor is the resolution's own (1.5 at 144 dpi), not rounded to
    // a whole number, so the window keeps its physical size; Qt then
    // presents 96 dpi to the program. A user's QT_SCALE_FACTOR multiplies
    // it, as in any Qt program.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

} // namespace platform
