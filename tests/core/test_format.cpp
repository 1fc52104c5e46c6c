// Number formatting of captions and axis numbers.
#include "core/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Format, RoundsHalvesAwayFromZeroAndNeverWritesMinusZero)
{
    const struct { double v; const char* text; } cases[] = {
        {0.0, "0 km/h"},       {-0.0, "0 km/h"},        {-0.3, "0 km/h"},     {-0.49999999999999994, "0 km/h"},
        {-0.5, "-1 km/h"},     {0.5, "1 km/h"},         {2.5, "3 km/h"},      {-2.5, "-3 km/h"},
        {15.0, "15 km/h"},     {-20.0, "-20 km/h"},     {0.49999999999999994, "0 km/h"},
        {-0.5000000074505806, "-1 km/h"}, {-0.4000000059604645, "0 km/h"}, {9.5, "10 km/h"},
        {99.5, "100 km/h"},    {1e6, "1000000 km/h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format("%1.0f km/h", c.v), c.text) << "value " << c.v;
}

TEST(Format, WidthPrecisionAndBadPatterns)
{
    EXPECT_EQ(Format("[%5.1f]", 2.25), "[  2.3]");
    EXPECT_EQ(Format("[%5.1f]", -2.25), "[ -2.3]");
    EXPECT_EQ(Format("%.2f", 1.005), "1.00"); // 1.005 is just below the half
    EXPECT_EQ(Format("%f", 1.0), "1.00");
    EXPECT_EQ(Format("no number", 1.0), "no number");
    EXPECT_THROW(Format("%d", 1.0), Exception);
    EXPECT_THROW(Format("%1.0", 1.0), Exception);
}

TEST(FloatToStr, GeneralFormatWithFifteenDigits)
{
    const struct { double v; const char* text; } cases[] = {
        {-50.0, "-50"}, {-25.0, "-25"}, {0.0, "0"}, {-0.0, "0"}, {25.0, "25"}, {500.0, "500"},
        {1.0, "1"}, {40.0, "40"}, {-250.0, "-250"}, {0.1, "0.1"}, {2.5, "2.5"},
        {1.0 / 3.0, "0.333333333333333"}, {1e20, "1E20"}, {1e-7, "1E-7"}, {123456789012345.0, "123456789012345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.v), c.text) << "value " << c.v;
}
