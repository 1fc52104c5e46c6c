// Number formatting of captions and axis numbers, the same under every locale.
#include "core/SysUtils.h"

#include "support/Locales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct NumberText {
    double v;
    const char* text;
};

const NumberText kKmh[] = {
    {0.0, "0 km/h"},       {-0.0, "0 km/h"},        {-0.3, "0 km/h"},     {-0.49999999999999994, "0 km/h"},
    {-0.5, "-1 km/h"},     {0.5, "1 km/h"},         {2.5, "3 km/h"},      {-2.5, "-3 km/h"},
    {15.0, "15 km/h"},     {-20.0, "-20 km/h"},     {0.49999999999999994, "0 km/h"},
    {-0.5000000074505806, "-1 km/h"}, {-0.4000000059604645, "0 km/h"}, {9.5, "10 km/h"},
    {99.5, "100 km/h"},    {1e6, "1000000 km/h"},
};

const struct {
    const char* pattern;
    double v;
    const char* text;
} kPatterns[] = {
    {"[%5.1f]", 2.25, "[  2.3]"},
    {"[%5.1f]", -2.25, "[ -2.3]"},
    {"%.2f", 1.005, "1.00"}, // 1.005 is just below the half
    {"%f", 1.0, "1.00"},
    {"no number", 1.0, "no number"},
};

const NumberText kGeneral[] = {
    {-50.0, "-50"}, {-25.0, "-25"}, {0.0, "0"}, {-0.0, "0"}, {25.0, "25"}, {500.0, "500"},
    {1.0, "1"}, {40.0, "40"}, {-250.0, "-250"}, {0.1, "0.1"}, {2.5, "2.5"},
    {1.0 / 3.0, "0.333333333333333"}, {1e20, "1E20"}, {1e-7, "1E-7"}, {123456789012345.0, "123456789012345"},
};

} // namespace

TEST(Format, RoundsHalvesAwayFromZeroAndNeverWritesMinusZero)
{
    for (const auto& c : kKmh)
        EXPECT_EQ(Format("%1.0f km/h", c.v), c.text) << "value " << c.v;
}

TEST(Format, WidthPrecisionAndBadPatterns)
{
    for (const auto& c : kPatterns)
        EXPECT_EQ(Format(c.pattern, c.v), c.text) << c.pattern << " of " << c.v;
    EXPECT_THROW(Format("%d", 1.0), Exception);
    EXPECT_THROW(Format("%1.0", 1.0), Exception);
}

// Halves are decided on the exact binary value, and every precision the
// pattern asks for is given in full.
TEST(Format, ExactValuesAtAnyPrecision)
{
    const struct { const char* pattern; double v; const char* text; } cases[] = {
        {"%.1f", 0.25, "0.3"},  // an exact half
        {"%.1f", -0.25, "-0.3"},
        {"%.1f", 0.35, "0.3"},  // 0.34999999999999997779...
        {"%.3f", 5e-324, "0.000"},
        {"%.60f", 0.1, "0.100000000000000005551115123125782702118158340454101562500000"},
        {"%1.0f", 0x1p70, "1180591620717411303424"},
        {"%1.0f", std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {"%1.0f", -std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.pattern, c.v), c.text) << c.pattern << " of " << c.v;
    EXPECT_EQ(Format("%.600f", 1.0), "1." + std::string(600, '0'));
}

TEST(FloatToStr, GeneralFormatWithFifteenDigits)
{
    for (const auto& c : kGeneral)
        EXPECT_EQ(FloatToStr(c.v), c.text) << "value " << c.v;
}

// The program runs in the user's locale: a decimal comma there must not
// reach the captions or the axis numbers.
TEST(Format, SameTextUnderEveryLocale)
{
    testlocales::UnderEachLocale([] {
        for (const auto& c : kKmh)
            EXPECT_EQ(Format("%1.0f km/h", c.v), c.text) << "value " << c.v;
        for (const auto& c : kPatterns)
            EXPECT_EQ(Format(c.pattern, c.v), c.text) << c.pattern << " of " << c.v;
        for (const auto& c : kGeneral)
            EXPECT_EQ(FloatToStr(c.v), c.text) << "value " << c.v;
    });
}
