// The density the Windows program is drawn at, as the desktop's: the
// resolution's own factor from 144 dpi, lowered to fit, never below 1.
#include "platform/win32/Density.h"

#include <gtest/gtest.h>

TEST(Win32Density, FollowsTheResolutionAndFitsTheMonitor)
{
    using platform::win32::DensityFor;
    const struct {
        int dpi, width, height;
        double density;
    } cases[] = {
        {96, 1280, 1024, 1},     // 100 %
        {120, 1920, 1080, 1},    // 125 %: its own pixels
        {144, 1920, 1080, 1.5},  // 150 %: 1200×900
        {192, 3840, 2160, 2},    // 200 %: 1600×1200
        {144, 1280, 1024, 1.5},  // just fits
        {192, 1920, 1080, 1.8},  // lowered to the height: 1440×1080
        {144, 1024, 600, 1},     // a netbook: lowered to 1
        {192, 640, 480, 1},      // smaller than the window: never below 1
        {144, 0, 0, 1.5},        // no monitor known: the resolution's factor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.width << "x" << c.height);
        EXPECT_DOUBLE_EQ(DensityFor(c.dpi, c.width, c.height, 800, 600), c.density);
    }
    // Rounded down, so that the scaled window is never a pixel too large.
    EXPECT_LE(DensityFor(192, 1366, 768, 800, 600) * 600, 768);
    EXPECT_LE(DensityFor(192, 1366, 768, 800, 600) * 800, 1366);
}
