/*
 * Evaluates the boat's motion and its place in pixels, keeping intermediates in Extended and
 * narrowing on return. BoatCentre stays unrounded so that StripX and BoatLeft each truncate only
 * their final value. No state is kept between calls.
 */
#include "core/Motion.h"

#include <limits>

int Trunc(Extended value)
{
    // A NaN is unequal even to itself, and becomes 0.
    if (!(value == value))
        return 0;
    if (value >= static_cast<Extended>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<Extended>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

namespace motion {

double Velocity(double vStart, double accel, double t)
{
    return static_cast<double>(static_cast<Extended>(accel) * t + vStart);
}

double Distance(double vStart, double accel, double t)
{
    return static_cast<double>(static_cast<Extended>(vStart) * t + ((static_cast<Extended>(accel) * 0.5) * t) * t);
}

double NextTime(double elapsed, double dt)
{
    return static_cast<double>(static_cast<Extended>(dt) + elapsed);
}

Extended BoatCentre(int clientWidth, double s, double stripScale)
{
    // The half width is an integer division: width 801, s 25 and stripScale 40 give 400 + 100 =
    // 500.
    return static_cast<Extended>(clientWidth / 2) + (static_cast<Extended>(s) * stripScale) * 0.1_ext;
}

int StripX(int clientWidth, double s, double stripScale)
{
    return Trunc(BoatCentre(clientWidth, s, stripScale));
}

int BoatLeft(int clientWidth, double s, double stripScale, int boatWidth)
{
    // Truncation goes toward zero, so a left edge of -0.5 becomes 0, not -1.
    return Trunc(BoatCentre(clientWidth, s, stripScale) - boatWidth / 2);
}

int ArrowEnd(int x, double value, double stripScale)
{
    return Trunc(x + (static_cast<Extended>(value) * stripScale) * 0.1_ext);
}

bool BoatHasLeft(int boatLeft, int boatWidth, int windowWidth)
{
    // With boatWidth 100, -100 is still false and -101 is true.
    return boatLeft > windowWidth || boatLeft < -boatWidth;
}

Extended AbsValue(double x)
{
    return x < 0 ? -static_cast<Extended>(x) : static_cast<Extended>(x);
}

std::int32_t ScaleSet(double accel)
{
    // The sign is dropped, so -7 takes set 1; a NaN fails both comparisons and takes 0.
    if (AbsValue(accel) < 5.0)
        return 2;
    if (AbsValue(accel) < 10.0)
        return 1;
    return 0;
}

std::optional<double> TimeStep(int speed)
{
    if (speed < 0 || speed >= static_cast<int>(AnimationSpeeds.size()))
        return std::nullopt;
    // Widening keeps the float's error: 0.1f becomes about 0.1000000015, not 0.1.
    return static_cast<double>(AnimationSpeeds[static_cast<std::size_t>(speed)].hoursPerStep);
}

const char* SpeedWord(int speed)
{
    // Checked before the cast, which would turn a negative speed into a huge index.
    if (speed < 0 || speed >= static_cast<int>(AnimationSpeeds.size()))
        return nullptr;
    return AnimationSpeeds[static_cast<std::size_t>(speed)].word;
}

} // namespace motion
