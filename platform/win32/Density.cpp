#include "platform/win32/Density.h"

#include "platform/FormLoader.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace platform::win32 {

double DensityFor(int dpi, int monitorWidth, int monitorHeight, int neededWidth, int neededHeight)
{
    if (dpi < ScaleFromDpi)
        return 1;
    double k = dpi / 96.0;
    if (monitorWidth > 0 && monitorHeight > 0 && neededWidth > 0 && neededHeight > 0)
        k = std::min({k, double(monitorWidth) / neededWidth, double(monitorHeight) / neededHeight});
    // Rounded down to a thousandth, so that a scaled size never comes out a
    // pixel larger than the monitor; a screen smaller than the window at
    // one pixel per pixel shows its centre.
    return std::max(1.0, std::floor(k * 1000) / 1000);
}

int SystemDpi()
{
    // The manifest declares the program aware of each monitor's resolution,
    // so the system tells it the real one.
    const UINT dpi = GetDpiForSystem();
    return dpi > 0 ? int(dpi) : 96;
}

double Density()
{
    static const double k = [] {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
        const auto [width, height] = RoomForHostedForms();
        return DensityFor(SystemDpi(), info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top,
                          width, height);
    }();
    return k;
}

int ToDevice(int v) { return int(std::lround(v * Density())); }

int ToLogical(int v) { return int(std::floor(v / Density())); }

} // namespace platform::win32
