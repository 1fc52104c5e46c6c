// Whether and how far Qt scales the program's windows, and on which screen
// they go.
#pragma once

#include <functional>

class QObject;
class QScreen;

namespace platform {

// From this resolution on the window is drawn as at 96 dpi and scaled by
// dpi/96. Below it (125 %, 120 dpi) the pixel layout still holds its
// point-sized text and its picture, which follow the resolution; from
// 150 % they outgrow it (minus signs cut off, the boat's hull clipped).
inline constexpr int ScaleFromDpi = 144;

// What decides it: the desktop's resolution (0 if it set none) and the
// user's own Qt variables, null or empty when not set.
struct ScalingInputs {
    int dpi = 0;
    const char* enableHighDpiScaling = nullptr; // QT_ENABLE_HIGHDPI_SCALING
    const char* screenScaleFactors = nullptr;   // QT_SCREEN_SCALE_FACTORS
};

bool ScaleByScreen(const ScalingInputs& inputs);

// The factor QT_SCREEN_SCALE_FACTORS gives the named monitor, read as Qt
// reads it: "name=factor" entries for screens by name, bare factors for
// screens in Qt's order (firstScreen: the monitor's is the first);
// entries separated by ';' or ','. 0 where it gives none or none valid.
double UserScreenFactor(const char* screenScaleFactors, const char* monitorName, bool firstScreen);

// The global factor that makes a form of needed logical pixels fit a
// monitor of the given pixels where each logical pixel takes screenFactor
// pixels: 1 where it fits, else the largest that fits (proportions kept).
double FitFactor(int monitorWidth, int monitorHeight, double screenFactor, int neededWidth, int neededHeight);

// The device pixels per logical pixel the forms get on a monitor of the
// given pixels: the density's factor where it scales (ScaleByScreen),
// lowered until forms of the needed logical pixels fit (proportions kept).
double FormPixelsPerPixel(const ScalingInputs& inputs, int monitorWidth, int monitorHeight, int neededWidth,
                          int neededHeight);

// The monitor the program goes full screen on, and the room in logical
// pixels its forms need there (0 for unknown).
struct ProgramMonitorInputs {
    const char* name = nullptr;
    int width = 0;
    int height = 0;
    int neededWidth = 0;
    int neededHeight = 0;
    bool firstScreen = false; // Qt lists its screen first
};

// Sets Qt up accordingly; call before the application object exists.
void ChooseScreenScaling(int dpi, const ProgramMonitorInputs& monitor = {});

// The screen of the monitor chosen at start-up, once the application object
// exists; null where none was chosen or Qt has no screen of its name.
QScreen* ProgramScreen();

// While the program runs: the scale at which a hosted form of the given
// logical pixels is drawn inside a window whose device pixel ratio is
// windowRatio, so that it gets FormPixelsPerPixel at the desktop's density
// now (Qt's factor stays what it was at start). 1 where the user set Qt's
// factors (they are left alone, as at start) or off X11.
double HostedFormScale(double windowRatio, int monitorWidth, int monitorHeight, int neededWidth, int neededHeight);

// Calls `changed` shortly after the monitors, the primary monitor or the
// density may have changed, once for each burst of changes, while
// `context` lives.
void FollowScreen(QObject* context, std::function<void()> changed);

} // namespace platform
