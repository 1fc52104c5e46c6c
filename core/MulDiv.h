// number * numerator / denominator with a 64-bit intermediate, rounded to
// the nearest whole number with halves away from zero, as the system's
// MulDiv does; -1 for a zero denominator or a result beyond 32 bits, as
// there too. Font heights from point sizes and the metafile's size in
// pixels both go through it.
#pragma once

#include <cstdint>
#include <limits>

constexpr int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t p = product < 0 ? -product : product;
    const std::int64_t d = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
    const std::int64_t q = (p + d / 2) / d;
    if (q > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(negative ? -q : q);
}
