// libFuzzer entry comparing Extended with x86-64's native long double on
// operands the fuzzer picks (two raw 80-bit values, a double, an integer):
// +, -, *, /, Sqrt, the comparisons and the conversions must give the same
// bits, NaN giving NaN; Sin, Cos and ArcTan must lie within one unit of
// glibc's. Aborts on the first difference. Elsewhere it does nothing.
#include "core/Extended.h"
#include "core/Motion.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr bool kNative80 = std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384;

long double ToNative(Extended x)
{
    long double v = 0;
    const std::uint64_t m = x.Significand();
    const std::uint16_t se = x.SignExponent();
    std::memcpy(&v, &m, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &se, 2);
    return v;
}

Extended FromNative(long double v)
{
    std::uint64_t m = 0;
    std::uint16_t se = 0;
    std::memcpy(&m, &v, 8);
    std::memcpy(&se, reinterpret_cast<const char*>(&v) + 8, 2);
    return Extended::FromBits(se, m);
}

void Same(Extended got, long double native)
{
    const Extended want = FromNative(native);
    if (got.IsNaN() || want.IsNaN()) {
        if (got.IsNaN() != want.IsNaN())
            std::abort();
    } else if (got.SignExponent() != want.SignExponent() || got.Significand() != want.Significand()) {
        std::abort();
    }
}

void WithinAUnit(Extended got, long double native)
{
    const Extended want = FromNative(native);
    if (got.IsNaN() || want.IsNaN()) {
        if (got.IsNaN() != want.IsNaN())
            std::abort();
        return;
    }
    if (got == want)
        return;
    // One unit apart: the native value is got's neighbour on one side.
    const long double g = ToNative(got);
    if (native != std::nextafter(g, std::numeric_limits<long double>::infinity())
        && native != std::nextafter(g, -std::numeric_limits<long double>::infinity()))
        std::abort();
}

Extended Read(const std::uint8_t* p)
{
    std::uint64_t m;
    std::uint16_t se;
    std::memcpy(&m, p, 8);
    std::memcpy(&se, p + 8, 2);
    return Extended::FromBits(se, m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!kNative80 || size < 36)
        return 0;
    const Extended a = Read(data), b = Read(data + 10);
    double d;
    std::int64_t n;
    std::memcpy(&d, data + 20, 8);
    std::memcpy(&n, data + 28, 8);
    const long double x = ToNative(a), y = ToNative(b);

    Same(a + b, x + y);
    Same(a - b, x - y);
    Same(a * b, x * y);
    Same(a / b, x / y);
    Same(Sqrt(a), std::sqrt(x));
    Same(-a, -x);
    if ((a < b) != (x < y) || (a == b) != (x == y) || (a > b) != (x > y) || (a <= b) != (x <= y))
        std::abort();
    const double to = static_cast<double>(a), nativeTo = static_cast<double>(x);
    if (std::memcmp(&to, &nativeTo, sizeof to) != 0 && !(std::isnan(to) && std::isnan(nativeTo)))
        std::abort();
    Same(Extended(d), static_cast<long double>(d));
    Same(Extended(n), static_cast<long double>(n));
    const int trunc = !(x == x) ? 0
        : x >= 2147483647.0L    ? 2147483647
        : x <= -2147483648.0L   ? -2147483647 - 1
                                : static_cast<int>(x);
    if (Trunc(a) != trunc)
        std::abort();
    WithinAUnit(Sin(a), sinl(x));
    WithinAUnit(Cos(a), cosl(x));
    WithinAUnit(ArcTan(a), atanl(x));
    return 0;
}
