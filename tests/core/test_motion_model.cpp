// The motion model without a window: the worked runs end on their step, at
// their time and place; the edges are strict; the scale set and the time
// step follow their tables; the velocity caption rounds as shown.
#include "core/Motion.h"
#include "core/SysUtils.h"
#include "support/WorkedRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// The main window as the model sees it at 96 pixels per inch.
constexpr int kClientWidth = 800;
constexpr int kWindowWidth = 800;
constexpr int kBoatWidth = 143;
constexpr std::array<double, 3> kStripScale = {100.0, 20.0, 10.0};

struct Outcome {
    int steps = 0;
    double lastT = 0;     // model time of the step that ended the run
    double elapsed = 0;   // the clock after it
    double lastV = 0;
    int left = 0;         // the boat's left edge after the last step
    int leftBefore = 0;   // ... and after the step before
    int maxLeft = -100000;
};

// Runs the steps of one run as the timer delivers them, up to a bound.
Outcome RunSteps(int v0, int a, int speed, int bound = 100000)
{
    const double dt = *motion::TimeStep(speed);
    const double scale = kStripScale[static_cast<std::size_t>(motion::ScaleSet(a))];
    Outcome o;
    double elapsed = 0.0;
    while (o.steps < bound) {
        const double v = motion::Velocity(v0, a, elapsed);
        const double s = motion::Distance(v0, a, elapsed);
        o.leftBefore = o.left;
        o.left = motion::BoatLeft(kClientWidth, s, scale, kBoatWidth);
        o.maxLeft = std::max(o.maxLeft, o.left);
        o.lastT = elapsed;
        o.lastV = v;
        ++o.steps;
        const bool ended = motion::BoatHasLeft(o.left, kBoatWidth, kWindowWidth);
        elapsed = motion::NextTime(elapsed, dt);
        if (ended)
            break;
    }
    o.elapsed = elapsed;
    return o;
}

} // namespace

TEST(MotionModel, WorkedRunsEndOnTheirStepAtTheirTimeAndPlace)
{
    for (const WorkedRun& c : kWorkedRuns) {
        SCOPED_TRACE(testing::Message() << "v0 " << c.v0 << " a " << c.a << " speed " << c.speed);
        const Outcome o = RunSteps(c.v0, c.a, c.speed);
        EXPECT_EQ(o.steps, c.steps);
        EXPECT_EQ(o.lastT, c.t);
        EXPECT_EQ(o.left, c.left);
        if (c.leftBefore) {
            EXPECT_EQ(o.leftBefore, c.leftBefore) << "the edge is strict: the step before goes on";
        }
        if (c.a == -10) {
            EXPECT_EQ(o.maxLeft, 528) << "the boat turns just short of 20 km";
        }
        EXPECT_EQ(o.elapsed, motion::NextTime(c.t, *motion::TimeStep(c.speed)));
    }
    EXPECT_EQ(RunSteps(20, 0, 2).elapsed, 23.70000035315752);
}

TEST(MotionModel, TheBoatHasLeftOnlyStrictlyPastAnEdge)
{
    struct Case { int left; bool gone; };
    for (const Case c : {Case{800, false}, Case{801, true}, Case{-143, false}, Case{-144, true}, Case{329, false}}) {
        EXPECT_EQ(motion::BoatHasLeft(c.left, kBoatWidth, kWindowWidth), c.gone) << "left " << c.left;
    }
}

TEST(MotionModel, ScaleSetFollowsTheSizeOfTheAcceleration)
{
    struct Case { double a; int set; };
    for (const Case c : {Case{0, 2}, Case{4, 2}, Case{-4, 2}, Case{5, 1}, Case{-5, 1}, Case{9, 1},
                         Case{-9, 1}, Case{10, 0}, Case{-10, 0}, Case{20, 0}, Case{-20, 0}}) {
        EXPECT_EQ(motion::ScaleSet(c.a), c.set) << "a " << c.a;
    }
}

TEST(MotionModel, TimeStepsAreTheSinglePrecisionTable)
{
    EXPECT_EQ(motion::TimeStep(0), 0.0010000000474974513);
    EXPECT_EQ(motion::TimeStep(1), 0.009999999776482582);
    EXPECT_EQ(motion::TimeStep(2), 0.10000000149011612);
    EXPECT_EQ(motion::TimeStep(motion::DesignedSpeed), motion::TimeStep(1));
    EXPECT_EQ(motion::TimeStep(-1), std::nullopt);
    EXPECT_EQ(motion::TimeStep(3), std::nullopt);
}

TEST(MotionModel, VelocityCaptionRoundsHalvesAwayFromZero)
{
    // v0 = 0, a = -1 at the fastest speed: steps 1 to 5 show 0 km/h, the
    // sixth (v = -0.5000000074505806) shows -1 km/h.
    const double dt = *motion::TimeStep(2);
    double t = 0;
    for (int step = 1; step <= 6; step++) {
        const double v = motion::Velocity(0, -1, t);
        EXPECT_EQ(Format("%1.0f km/h", v), step < 6 ? "0 km/h" : "-1 km/h") << "step " << step << " v " << v;
        t = motion::NextTime(t, dt);
    }
    EXPECT_EQ(motion::Velocity(0, -1, 5 * 0.10000000149011612), -0.5000000074505806);
}

TEST(MotionModel, ArrowsAndBoatStartFromTheSameCentre)
{
    // At rest the boat stands in the middle: centre column 400, left 329.
    EXPECT_EQ(motion::StripX(kClientWidth, 0, 10), 400);
    EXPECT_EQ(motion::BoatLeft(kClientWidth, 0, 10, kBoatWidth), 329);
    // The left edge is the unrounded centre less half the boat, truncated
    // once, not the truncated centre less half the boat.
    EXPECT_EQ(motion::StripX(kClientWidth, 0.55, 100), 405);
    EXPECT_EQ(motion::BoatLeft(kClientWidth, 0.55, 100, kBoatWidth), 334);
    EXPECT_EQ(motion::StripX(kClientWidth, -0.55, 100), 394);
    EXPECT_EQ(motion::BoatLeft(kClientWidth, -0.55, 100, kBoatWidth), 323);
    EXPECT_EQ(motion::StripX(kClientWidth, -329.5, 10), 70);
    EXPECT_EQ(motion::BoatLeft(kClientWidth, -329.5, 10, kBoatWidth), 0) << "-0.5 truncates to 0, not -1";
    // Arrows: 20 km/h at 10 px per 10 km is 20 px; truncated toward zero.
    EXPECT_EQ(motion::ArrowEnd(400, 20, 10), 420);
    EXPECT_EQ(motion::ArrowEnd(400, -10, 20), 380);
    EXPECT_EQ(motion::ArrowEnd(400, -5, 1), 399) << "399.5 truncates toward zero";
}
