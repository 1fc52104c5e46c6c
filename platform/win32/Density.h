// How dense the program's windows are drawn on Windows, as on the desktop
// (docs/sessions.md): up to 120 dpi in their own pixels; from 144 dpi as at
// 96 dpi, every window scaled by dpi/96 (1.5 at 144, 2 at 192), lowered so
// that the main window fits the primary monitor, never below 1. The layer's
// coordinates stay the program's; windows, paints and the pointer are in
// the monitor's pixels.
#pragma once

namespace platform::win32 {

// From this resolution on the windows are scaled.
inline constexpr int ScaleFromDpi = 144;

// The factor for a monitor of this resolution and size and forms that need
// this room (0: unknown).
double DensityFor(int dpi, int monitorWidth, int monitorHeight, int neededWidth, int neededHeight);

// The program's factor, chosen once, on first use, for the primary monitor.
double Density();
// The system's pixels per inch (96 where it tells none).
int SystemDpi();
// A length of the program's in the monitor's pixels, and back.
int ToDevice(int v);
int ToLogical(int v);

} // namespace platform::win32
