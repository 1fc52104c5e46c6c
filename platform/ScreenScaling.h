// Whether Qt scales the program's windows by the screen's factor.
#pragma once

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

// Sets Qt up accordingly; call before the application object exists.
void ChooseScreenScaling(int dpi);

} // namespace platform
