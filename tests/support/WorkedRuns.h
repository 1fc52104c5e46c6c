// The worked runs of the animation: for v0, a and the speed position, the
// step that ends the run, the model time of that step, the boat's left edge
// after it and, where the edge is strict, after the step before (0: not
// checked). Both the model's tests and the window's run them.
#pragma once

struct WorkedRun { int v0, a, speed, steps; double t; int left; int leftBefore; };

inline constexpr WorkedRun kWorkedRuns[] = {
    {20, 0, 0, 23601, 23.60000112093985, 801, 800},
    {20, 0, 1, 2362, 23.609999472275376, 801, 800},
    {20, 0, 2, 237, 23.600000351667404, 801, 0},
    {0, 10, 0, 3074, 3.073000145959668, 801, 0},
    {0, 10, 1, 309, 3.0799999311566353, 803, 0},
    {0, 10, 2, 32, 3.1000000461935997, 809, 0},
    {20, -10, 0, 5670, 5.6690002692630515, -144, -143},
    {20, -10, 1, 568, 5.669999873265624, -144, 0},
    {20, -10, 2, 58, 5.700000084936619, -155, 0},
};
