// The motion model: velocity and distance at a model time, where the boat
// and the arrows stand on the strip, when a run ends, which scale set an
// acceleration takes and the time step of each animation speed. Plain
// numbers in, plain numbers out, so the worked runs are tested without a
// window.
//
// Every expression is evaluated in Extended and in the order written here;
// a value is rounded to double only where it is held in a double. Extended
// is the 80-bit format in software, so the results are the same bits on
// every target.
#pragma once

#include "core/Extended.h"

#include <array>
#include <cstdint>
#include <optional>

// Truncates toward zero to a pixel coordinate. Values beyond the 32-bit
// range (far outside any window) saturate instead of being undefined.
int Trunc(Extended value);

// A pair of doubles: a graph's scale, an arrow's direction.
struct TDoublePoint {
    double x = 0.0;
    double y = 0.0;
    TDoublePoint() = default;
    TDoublePoint(double ax, double ay) : x(ax), y(ay) {}
};

namespace motion {

// km/h at time t (hours) for v0 in km/h and a in km/h².
double Velocity(double vStart, double accel, double t);
// km covered by time t.
double Distance(double vStart, double accel, double t);
// The model time of the next step.
double NextTime(double elapsed, double dt);

// The boat's centre on the strip, unrounded: the middle of the window plus
// the distance at stripScale pixels per 10 km.
Extended BoatCentre(int clientWidth, double s, double stripScale);
// The boat's centre as a pixel column (where the arrows start).
int StripX(int clientWidth, double s, double stripScale);
// The boat picture's left edge.
int BoatLeft(int clientWidth, double s, double stripScale, int boatWidth);
// Where an arrow of this value (km/h or km/h²) ends when it starts at x.
int ArrowEnd(int x, double value, double stripScale);
// True once the boat lies wholly outside the window, strictly past an edge.
bool BoatHasLeft(int boatLeft, int boatWidth, int windowWidth);

// |x| in Extended, as the scale choice and the arrow heads compare it.
Extended AbsValue(double x);
// The scale set for an acceleration: 2 below 5 km/h², 1 below 10, else 0.
std::int32_t ScaleSet(double accel);

// The animation speeds, slowest first, one per position of the speed
// slider: the model hours each step advances (held in single precision, as
// the design computes them) and the word a pupil hears for the speed.
struct AnimationSpeed {
    float hoursPerStep;
    const char* word;
};
inline constexpr std::array<AnimationSpeed, 3> AnimationSpeeds{{
    {0.001f, "pomalá"},
    {0.01f, "střední"},
    {0.1f, "rychlá"},
}};

// The animation speed slider's position the window is designed with.
constexpr int DesignedSpeed = 1;
// Hours per step at a speed position; none for a position the slider
// cannot take.
std::optional<double> TimeStep(int speed);
// The word of a speed position; none for a position the slider cannot take.
const char* SpeedWord(int speed);

} // namespace motion
