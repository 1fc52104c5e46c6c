// Extended against the 80-bit format: vectors whose bits were read from
// x86-64's native long double run on every target; on x86-64 itself every
// operation is also compared with the native one over millions of operands
// that aim at the hard places (ties, cancellation, subnormals, overflow,
// the special values).
#include "core/Extended.h"
#include "core/Motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {

// std::bit_cast, which Emscripten's libc++ does not have yet.
std::uint64_t DoubleBits(double d)
{
    // Copying the bytes is the defined way to read a double's representation; reading it through a
    // cast pointer would break the aliasing rules.
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

double BitsDouble(std::uint64_t u)
{
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// An 80-bit value as the format stores it: se holds the sign in bit 15 and the exponent, biased by
// 16383, below it; m is the significand with its integer bit explicit at bit 63. So 1 is
// 3fff:8000000000000000 and 0.5 is 3ffe:8000000000000000.
struct Bits {
    std::uint16_t se;
    std::uint64_t m;
};

::testing::AssertionResult SameBits(Extended got, Bits want)
{
    // Compared as bits and not with ==, which takes +0 and -0 for equal and a NaN for unequal to
    // itself.
    if (got.SignExponent() == want.se && got.Significand() == want.m)
        return ::testing::AssertionSuccess();
    // The message has a fixed length of 53 characters, so it fits with its terminator.
    char text[96];
    std::snprintf(text, sizeof text, "got %04x:%016llx, want %04x:%016llx", got.SignExponent(),
                  static_cast<unsigned long long>(got.Significand()), want.se, static_cast<unsigned long long>(want.m));
    return ::testing::AssertionFailure() << text;
}

Extended FromBits(Bits b)
{
    return Extended::FromBits(b.se, b.m);
}

} // namespace

TEST(Extended, LiteralsRoundTheirDecimalTextOnce)
{
    // Rounded straight to 64 bits, 0.1 ends in cccd; by way of a double it would end in d000, as
    // the "from 0.1" case of the next test shows. The twenty-digit integer needs all 64 bits: its
    // significand is the number itself in hexadecimal, and its exponent 0x403e is 16383 + 63.
    struct Case {
        Extended value;
        Bits want;
    } cases[] = {
        {0.1_ext, {0x3ffb, 0xcccccccccccccccd}},
        {0.2_ext, {0x3ffc, 0xcccccccccccccccd}},
        {0.5_ext, {0x3ffe, 0x8000000000000000}},
        {8.0_ext, {0x4002, 0x8000000000000000}},
        {280.0_ext, {0x4007, 0x8c00000000000000}},
        {1.0_ext / 120.0_ext, {0x3ff8, 0x8888888888888889}},
        {0.001_ext, {0x3ff5, 0x83126e978d4fdf3b}},
        {2.5e-3_ext, {0x3ff6, 0xa3d70a3d70a3d70a}},
        {12345678901234567890_ext, {0x403e, 0xab54a98ceb1f0ad2}},
        {0.0_ext, {0x0000, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameBits(c.value, c.want));
}

TEST(Extended, OperationsGiveTheFormatsBits)
{
    const Extended one = 1;
    const Extended three = 3;
    const Extended tiny = Extended::FromBits(0x0000, 1);                  // the smallest subnormal
    // Exponent field 1 has the same scale as field 0, so halving this value just moves the integer
    // bit down to 0x4000000000000000 and the field to 0, with nothing lost.
    const Extended minNormal = Extended::FromBits(0x0001, 0x8000000000000000);
    // 0x7ffe is the highest exponent of a finite value; 0x7fff is kept for infinity and NaN.
    const Extended max = Extended::FromBits(0x7ffe, 0xffffffffffffffff);
    // The step between neighbouring values from 1 up to 2: 0x3fc0 is 16383 - 63.
    const Extended ulpOfOne = Extended::FromBits(0x3fc0, 0x8000000000000000); // 2^-63
    // Half a step added to 1 lies midway between significands ending in 0 and 1 and goes to the
    // even one; three quarters of a step goes up. Below 1 the steps are half as wide, so 1 - 2^-64
    // needs no rounding. Among subnormals the step is tiny itself: 0.5 tiny ties to 0 and 1.5 tiny
    // ties to 2. The invalid operations give the x87 default NaN, whose sign bit is set.
    struct Case {
        const char* what;
        Extended got;
        Bits want;
    } cases[] = {
        {"1/3", one / three, {0x3ffd, 0xaaaaaaaaaaaaaaab}},
        {"(1/3)*3", (one / three) * three, {0x3fff, 0x8000000000000000}},
        {"1 + 2^-64 ties to even", one + ulpOfOne * 0.5, {0x3fff, 0x8000000000000000}},
        {"1 + 3*2^-65 rounds up", one + ulpOfOne * 0.75, {0x3fff, 0x8000000000000001}},
        {"1 - 2^-64 is exact", one - ulpOfOne * 0.5, {0x3ffe, 0xffffffffffffffff}},
        {"x - x is +0", three - three, {0x0000, 0}},
        {"-0 + -0", -Extended(0) + -Extended(0), {0x8000, 0}},
        {"-0 * 5", -Extended(0) * 5, {0x8000, 0}},
        {"minNormal / 2 is subnormal", minNormal / 2, {0x0000, 0x4000000000000000}},
        {"tiny / 2 ties to 0", tiny / 2, {0x0000, 0}},
        {"tiny * 1.5 ties to 2 tiny", tiny * 1.5, {0x0000, 2}},
        {"max * 2 overflows", max * 2, {0x7fff, 0x8000000000000000}},
        {"-1 / 0", -one / 0, {0xffff, 0x8000000000000000}},
        {"0 / 0", Extended(0) / 0, {0xffff, 0xc000000000000000}},
        {"sqrt 2", Sqrt(2), {0x3fff, 0xb504f333f9de6484}},
        {"sqrt of a subnormal", Sqrt(FromBits({0x0000, 0x1234})), {0x1fe6, 0xc1148e28c617bc61}},
        {"sqrt -0", Sqrt(-Extended(0)), {0x8000, 0}},
        {"sqrt -1", Sqrt(-one), {0xffff, 0xc000000000000000}},
        {"from 0.1", 0.1, {0x3ffb, 0xccccccccccccd000}},
        {"from the smallest double", 4.9406564584124654e-324, {0x3bcd, 0x8000000000000000}},
        {"from INT64_MIN", std::numeric_limits<std::int64_t>::min(), {0xc03e, 0x8000000000000000}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameBits(c.got, c.want)) << c.what;
}

TEST(Extended, ComparesAsTheFormatDoes)
{
    const Extended nan = Extended::DefaultNaN();
    const Extended inf = Extended::Infinity(false);
    EXPECT_TRUE(Extended(0) == -Extended(0));
    EXPECT_FALSE(nan == nan);
    // Ordered comparisons with a NaN are false, so a single true one among the four fails the
    // line.
    EXPECT_FALSE(nan < 1 || nan > 1 || nan <= 1 || nan >= 1);
    EXPECT_TRUE(Extended(-2) < Extended(-1));
    // The right side is the negative finite value of largest magnitude, the nearest neighbour of
    // -infinity.
    EXPECT_TRUE(-inf < Extended::FromBits(0xfffe, ~std::uint64_t{0}));
    EXPECT_TRUE(Extended::FromBits(0x0000, 1) > 0);
    // The largest subnormal and the smallest normal are neighbours, so this checks the order
    // across the change of exponent field from 0 to 1.
    EXPECT_TRUE(Extended::FromBits(0x0000, 0x7fffffffffffffff) < Extended::FromBits(0x0001, 0x8000000000000000));
    EXPECT_TRUE(0.1_ext < 0.1); // the double 0.1 rounds up further than the 80-bit value
}

TEST(Extended, ConvertsToDoubleAndIntAsTheFormatDoes)
{
    // A double keeps 53 of the 64 significand bits, so the low 11 are rounded away: one unit is
    // 0x800 and halfway is 0x400. An ending of 0x400 ties down to 1.0; 0xc00 lies between one unit
    // and two and ties up to two, 1 + 2^-51; 0x401 is past halfway and gives one unit, 1 + 2^-52.
    struct Case {
        Bits x;
        double want;
    } toDouble[] = {
        {{0x3fff, 0x8000000000000400}, 1.0},                     // halfway, ties to even
        {{0x3fff, 0x8000000000000c00}, 1.0000000000000004},      // halfway, ties to even (up)
        {{0x3fff, 0x8000000000000401}, 1.0000000000000002},      // just above halfway
        {{0x43fe, 0xfffffffffffffc00}, std::numeric_limits<double>::infinity()}, // rounds past DBL_MAX
        {{0x43fe, 0xfffffffffffffbff}, std::numeric_limits<double>::max()},
        {{0x3bcc, 0x8000000000000000}, 0.0},                     // half the smallest subnormal: to even
        {{0x3bcc, 0x8000000000000001}, 4.9406564584124654e-324},
        {{0xbc00, 0xffffffffffffffff}, -2.2250738585072014e-308}, // rounds up into the normal range
        {{0x0000, 0x0000000000000001}, 0.0},                     // the 80-bit format's own subnormal
    };
    // Comparing bits makes the sign of a zero count as well.
    for (const Case& c : toDouble)
        EXPECT_EQ(DoubleBits(static_cast<double>(FromBits(c.x))), DoubleBits(c.want))
            << std::hex << c.x.se << ":" << c.x.m;
    // A NaN is checked only for being one, which leaves its sign and payload open.
    EXPECT_TRUE(std::isnan(static_cast<double>(Extended::DefaultNaN())));

    EXPECT_EQ(static_cast<int>(Extended(-2.9)), -2);
    // The fraction is dropped before the range matters, so this value and the next still fit an
    // int.
    EXPECT_EQ(static_cast<int>(Extended(2147483647.9)), 2147483647);
    // Written as a difference because 2147483648 is no int, and its negation would have a wider
    // type.
    EXPECT_EQ(static_cast<int>(Extended(-2147483648.9)), -2147483647 - 1);
    // Trunc holds at the nearer int limit when the value is out of range and turns NaN into 0;
    // NativeTrunc below keeps the same rules.
    EXPECT_EQ(Trunc(Extended(1e300)), 2147483647);
    EXPECT_EQ(Trunc(-Extended(1e300)), -2147483647 - 1);
    EXPECT_EQ(Trunc(Extended::DefaultNaN()), 0);
    EXPECT_EQ(Trunc(Extended::FromBits(0x3ffe, 0xffffffffffffffff)), 0); // 1 - 2^-64
}

// The arrow heads: the corners at each direction an arrow can point, as
// the strip works them out; and the bits of a few arguments elsewhere.
TEST(Extended, SinAndCosGiveTheHeadCornersAndCorrectlyRoundedValues)
{
    // The doubles nearest to 0, 2π/3 and 4π/3, the turns from an arrow's direction to its three
    // corners.
    const double phi[3] = {0.0, 2.0943951023931953, 4.1887902047863905};
    const double theta[2] = {0.0, 3.141592653589793};
    // Indexed by direction, corner, then cosine and sine. The entries -3 and -4 both come from a
    // cosine near -0.5: the double for 2π/3 is slightly too small, so eight times its cosine is
    // just above -4 and truncates to -3, while the one for 4π/3 lands just beyond -4 and gives -4.
    // An error in the last bits could therefore move a corner by a pixel.
    const int want[2][3][2] = {{{8, 0}, {-3, 6}, {-4, -6}}, {{-8, 0}, {3, -6}, {4, 6}}};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i) {
            // The sum is formed in Extended and then rounded to a double, so this rounding is part
            // of what decides the corners in the table.
            const double alpha = static_cast<double>(Extended(theta[t]) + phi[i]);
            EXPECT_EQ(Trunc(Cos(alpha) * 8.0_ext), want[t][i][0]) << t << " " << i;
            EXPECT_EQ(Trunc(Sin(alpha) * 8.0_ext), want[t][i][1]) << t << " " << i;
        }

    // For 2^-70 the cubic term of the sine is far below half a unit, so the argument itself comes
    // back. The arctangent of -1e30 differs from -π/2 by about 1e-30, also below half a unit, so
    // it gives π/2 rounded. Arguments such as 1e300 and 1e4000 come out right only if the
    // reduction uses enough digits of pi.
    struct Case {
        const char* what;
        Extended got;
        Bits want;
    } cases[] = {
        {"sin 1", Sin(1), {0x3ffe, 0xd76aa47848677021}},
        {"cos 0.49", Cos(0.49), {0x3ffe, 0xe1e090f3eaaa7b85}},
        // x86-64's cosl gives one unit less; the exact value's tail is 0.59 units
        {"cos 1.5", Cos(1.5), {0x3ffb, 0x90deaa7e2fcd3a20}},
        {"sin -2^-70", Sin(-Extended::FromBits(0x3fb9, 0x8000000000000000)), {0xbfb9, 0x8000000000000000}},
        {"cos 1e300", Cos(1e300), {0xbffe, 0x934c81156e260612}},
        {"sin 1e4000", Sin(Extended::FromBits(0x73e6, 0xd1ba8323fe558c61)), {0x3ffe, 0x90de0837a745738a}},
        {"cos 0", Cos(0), {0x3fff, 0x8000000000000000}},
        {"sin -0", Sin(-Extended(0)), {0x8000, 0}},
        {"atan 0.5", ArcTan(0.5), {0x3ffd, 0xed63382b0dda7b45}},
        {"atan -1e30", ArcTan(-1e30), {0xbfff, 0xc90fdaa22168c235}},
        {"atan -0", ArcTan(-Extended(0)), {0x8000, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameBits(c.got, c.want)) << c.what;
    EXPECT_TRUE(Sin(Extended::Infinity(false)).IsNaN());
    EXPECT_TRUE(Cos(Extended::DefaultNaN()).IsNaN());
}

// ---- Against the native format (x86-64) -------------------------------------

namespace {

// The digits decide: a long double that is a plain double has 53, and the 128-bit format has 113
// with the same maximum exponent of 16384.
constexpr bool kNative80 = std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384;

// Call this only where kNative80 holds: if long double had 8 bytes, the two written at offset 8
// would lie outside it.
long double ToNative(Extended x)
{
    long double v = 0;
    const std::uint64_t m = x.Significand();
    const std::uint16_t se = x.SignExponent();
    // In memory the significand fills bytes 0 to 7 and the sign and exponent bytes 8 and 9; the
    // rest is padding. Copying instead of computing carries NaN payloads and invalid encodings
    // over unchanged.
    std::memcpy(&v, &m, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &se, 2);
    return v;
}

// The way back from ToNative, under the same condition; the padding bytes are ignored.
Extended FromNative(long double v)
{
    std::uint64_t m = 0;
    std::uint16_t se = 0;
    std::memcpy(&m, &v, 8);
    std::memcpy(&se, reinterpret_cast<const char*>(&v) + 8, 2);
    return Extended::FromBits(se, m);
}

// Equal bits, or both NaN (x87 keeps NaN payloads by rules of its own).
bool Same(Extended a, Extended b)
{
    if (a.IsNaN() || b.IsNaN())
        return a.IsNaN() && b.IsNaN();
    return a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand();
}

// Distance on the number line in units of the smallest subnormal: each
// value's magnitude in those units, then their difference or, across zero,
// their sum.
using extended_detail::U128;
// Numbers the values upwards from zero, so that neighbours differ by 1 whatever their size. The
// largest subnormal gets 2^63 - 1 and the smallest normal 2^63, without a gap, because the integer
// bit is masked off and the exponent takes its place.
U128 Magnitude(Extended x)
{
    const int exp = x.SignExponent() & 0x7fff;
    // With exponents up to 0x7fff shifted by 63, the number can need 78 bits, hence the 128-bit
    // type.
    return exp == 0 ? U128(x.Significand())
                    : (U128(static_cast<std::uint64_t>(exp)) << 63) + U128(x.Significand() & 0x7fffffffffffffffu);
}

U128 UnitsApart(Extended a, Extended b)
{
    const U128 ma = Magnitude(a), mb = Magnitude(b);
    // The way from one sign to the other leads through zero, so the two magnitudes add up; +0 and
    // -0 are 0 apart.
    if (a.SignBit() != b.SignBit())
        return ma + mb;
    return ma > mb ? ma - mb : mb - ma;
}

// The old Trunc over native long double, the reference for the new one.
int NativeTrunc(long double value)
{
    // Only a NaN differs from itself.
    if (!(value == value))
        return 0;
    // Converting an out-of-range value to int is undefined in C++, so both limits are dealt with
    // before the cast. Fractions beyond them, such as 2147483647.9, return here with the same
    // result that truncation would give.
    if (value >= static_cast<long double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<long double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Operands that reach the hard cases: significands with long runs of
// zeros or ones (ties and carries), exponents at the subnormal and
// overflow edges and close to each other (cancellation), special values.
class Operands {
public:
    // The engine's sequence is fixed by the C++ standard for a given seed, so the tests' constant
    // seeds let a failing operand be met again.
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    Extended Any()
    {
        // Of sixteen draws, on average one is special, one subnormal, one near underflow, one near
        // overflow and two from the whole normal range. The other ten have exponents from -70 to
        // 69, where sums and products interact most.
        const unsigned kind = Next() % 16;
        if (kind == 0)
            return Special();
        int exp;
        if (kind == 1)
            exp = 0; // subnormal
        else if (kind == 2)
            exp = static_cast<int>(1 + Next() % 80); // near underflow
        else if (kind == 3)
            exp = static_cast<int>(0x7ffe - Next() % 80); // near overflow
        else if (kind < 6)
            exp = static_cast<int>(1 + Next() % 0x7ffe);
        else
            exp = static_cast<int>(16383 - 70 + Next() % 140);
        return Make(exp);
    }

    // An operand whose exponent lies within 70 of a's.
    Extended Near(Extended a)
    {
        // The offset runs from -70 to 70, a little more than the 64 bits of a significand, so it
        // covers both cancellation and a smaller operand that only affects rounding.
        int exp = (a.SignExponent() & 0x7fff) + static_cast<int>(Next() % 141) - 70;
        // The clamp keeps Make's range even if a is infinite or NaN, whose exponent field is
        // 0x7fff.
        exp = exp < 0 ? 0 : exp > 0x7ffe ? 0x7ffe : exp;
        return Make(exp);
    }

    double AnyDouble()
    {
        const unsigned kind = Next() % 8;
        if (kind == 0)
            return static_cast<double>(Special());
        // The shift leaves the top 53 bits; the mask below drops the highest of them, which a
        // double does not store.
        std::uint64_t bits = Significand() >> 11;
        // One kind is subnormal or zero, one spans the finite exponents (the remainder stays below
        // 0x7ff, the field of infinity and NaN), and the others lie from 2^-40 up to 2^40.
        std::uint64_t exp = kind == 1 ? 0 : kind == 2 ? Next() % 0x7ff : 1023 - 40 + Next() % 80;
        return BitsDouble((Next() << 63) | (exp << 52) | (bits & 0xfffffffffffffu));
    }

    std::uint64_t Next() { return rng_(); }

private:
    std::uint64_t Significand()
    {
        const int shift = static_cast<int>(Next() % 64);
        // Three words ANDed leave each bit set one time in eight, and ORed, seven times in eight.
        // Clearing the low bits gives short significands whose results are often exact or tied;
        // the shifted ones make a single run from bit 63 down, so a shift of 60 gives
        // 0xf000000000000000.
        switch (Next() % 5) {
        case 0: return Next() & Next() & Next();
        case 1: return Next() | Next() | Next();
        case 2: return (Next() >> shift) << shift;
        case 3: return ~std::uint64_t{0} << shift;
        default: return Next();
        }
    }

    Extended Make(int exp)
    {
        std::uint64_t m = Significand();
        // The integer bit has to agree with the exponent, clear for 0 and set otherwise. The
        // encodings that break this rule come from Special alone.
        m = exp == 0 ? m & ~(std::uint64_t{1} << 63) : m | (std::uint64_t{1} << 63);
        const auto sign = static_cast<std::uint16_t>((Next() & 1) << 15);
        return Extended::FromBits(static_cast<std::uint16_t>(sign | exp), m);
    }

    Extended Special()
    {
        static const Extended values[] = {
            Extended(0), Extended::Infinity(false), Extended::DefaultNaN(), Extended::FromBits(0x7fff, 0xc000000000000123),
            Extended::FromBits(0, 1), Extended::FromBits(0, 0x7fffffffffffffff), Extended::FromBits(1, 0x8000000000000000),
            Extended::FromBits(0x7ffe, 0xffffffffffffffff), Extended(1), Extended(3), Extended(0.1), 0.1_ext,
            Extended::FromBits(0x3fff, 0x8000000000000001), Extended::FromBits(0x3ffe, 0xffffffffffffffff),
            Extended(std::numeric_limits<int>::max()), Extended(std::numeric_limits<int>::min()),
            // encodings x87 treats as invalid (unnormal, pseudo-NaN) or as a subnormal (pseudo-denormal)
            Extended::FromBits(0x4000, 0x1234), Extended::FromBits(0x7fff, 0x4000000000000000),
            Extended::FromBits(0x0000, 0x8000000000000001),
        };
        const Extended v = values[Next() % (sizeof values / sizeof values[0])];
        // Half the draws are negated, so the table need not list both signs.
        return Next() & 1 ? -v : v;
    }

    std::mt19937_64 rng_;
};

// A tenth under the sanitizers, whose builds run ten times slower or more.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kShare = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kShare = 10;
#else
constexpr int kShare = 1;
#endif
#else
constexpr int kShare = 1;
#endif
constexpr int kOperands = 10'000'000 / kShare;

} // namespace

TEST(ExtendedNative, ArithmeticMatchesTheNativeFormatBitForBit)
{
    if (!kNative80)
        GTEST_SKIP() << "long double is not the 80-bit format here";
    // Each native test has its own seed and so its own sequence of operands.
    Operands gen(1);
    int bad[5] = {};
    for (int i = 0; i < kOperands; ++i) {
        const Extended a = gen.Any();
        // Every second pair is close in exponent; independent draws would seldom cancel or need a
        // careful alignment.
        const Extended b = (i & 1) ? gen.Near(a) : gen.Any();
        const long double x = ToNative(a), y = ToNative(b);
        const Extended results[5] = {a + b, a - b, a * b, a / b, Sqrt(a)};
        const long double natives[5] = {x + y, x - y, x * y, x / y, std::sqrt(x)};
        // The counter moves only on a mismatch, because && stops before it otherwise. Five
        // failures per operation are printed, but all are counted for the check at the end. The
        // string supplies the operation's sign, with s for the square root.
        for (int op = 0; op < 5; ++op)
            if (!Same(results[op], FromNative(natives[op])) && bad[op]++ < 5)
                ADD_FAILURE() << "op " << "+-*/s"[op] << " on " << std::hex << a.SignExponent() << ":" << a.Significand()
                              << " and " << b.SignExponent() << ":" << b.Significand();
        if ((a < b) != (x < y) || (a == b) != (x == y) || (a <= b) != (x <= y) || (a > b) != (x > y)) {
            // Comparisons share the counter of addition, so the two together print at most five
            // failures.
            if (bad[0]++ < 5)
                ADD_FAILURE() << "comparison of " << std::hex << a.SignExponent() << ":" << a.Significand() << " and "
                              << b.SignExponent() << ":" << b.Significand();
        }
    }
    EXPECT_EQ(bad[0] + bad[1] + bad[2] + bad[3] + bad[4], 0);
}

TEST(ExtendedNative, ConversionsMatchTheNativeFormat)
{
    if (!kNative80)
        GTEST_SKIP() << "long double is not the 80-bit format here";
    Operands gen(2);
    int bad = 0;
    auto fail = [&bad](const char* what, std::uint64_t operand) {
        // Prints the first five mismatches of any kind and counts the rest.
        if (bad++ < 5)
            ADD_FAILURE() << what << " of " << std::hex << operand;
    };
    for (int i = 0; i < kOperands; ++i) {
        const Extended a = gen.Any();
        const long double x = ToNative(a);
        const double d = static_cast<double>(a), nd = static_cast<double>(x);
        if (DoubleBits(d) != DoubleBits(nd) && !(std::isnan(d) && std::isnan(nd)))
            fail("to double", a.Significand());
        // Trunc at pixel scale too, where the clamping does not decide.
        const Extended pixels = Extended::FromBits(static_cast<std::uint16_t>(a.SignExponent() % 32 + 16383 - 4), a.Significand() | (std::uint64_t{1} << 63));
        // The remainder by 32 drops the sign and gives pixels an exponent from -4 to 27. It is
        // thus positive and below 2^28, inside both limits of int, and the fraction bits are what
        // is tested.
        if (Trunc(a) != NativeTrunc(x) || Trunc(pixels) != NativeTrunc(ToNative(pixels)))
            fail("Trunc", a.Significand());
        const double from = gen.AnyDouble();
        if (!Same(Extended(from), FromNative(static_cast<long double>(from))))
            fail("from double", DoubleBits(from));
        // The random shift spreads the integers over all sizes: 0 keeps the full 64 bits, 63
        // leaves only 0 or -1.
        const auto n = static_cast<std::int64_t>(gen.Next()) >> (gen.Next() % 64);
        if (!Same(Extended(n), FromNative(static_cast<long double>(n))))
            fail("from integer", static_cast<std::uint64_t>(n));
    }
    EXPECT_EQ(bad, 0);
}

// glibc's sinl, cosl and atanl are within a unit of the exact value but
// not always correctly rounded (where ours differ, a 400-bit reference
// sided with ours in every case looked at), so bit equality is counted,
// not required; all must lie within a unit, and the head corners, Trunc
// of eight times sin and cos, must agree.
TEST(ExtendedNative, SinCosAndArcTanAgreeWithTheNativeLibrary)
{
    if (!kNative80)
        GTEST_SKIP() << "long double is not the 80-bit format here";
#ifdef _WIN32
    GTEST_SKIP() << "MinGW's sinl and cosl are the x87 fsin and fcos, whose reduction by a 66-bit pi "
                    "is many units off near multiples of pi: no reference to compare with";
#endif
    Operands gen(3);
    std::uniform_real_distribution<double> angle(-8.0, 8.0);
    std::mt19937_64 rng(4);
    constexpr int kAngles = 300'000 / kShare;
    int equal = 0, far = 0, corners = 0;
    for (int i = 0; i < kAngles; ++i) {
        const double x = angle(rng);
        const Extended s = Sin(x), c = Cos(x);
        const long double ns = sinl(x), nc = cosl(x);
        // Each angle adds up to two, one for the sine and one for the cosine, hence the totals of
        // 2 * kAngles below.
        equal += Same(s, FromNative(ns)) + Same(c, FromNative(nc));
        far += (UnitsApart(s, FromNative(ns)) > 1) + (UnitsApart(c, FromNative(nc)) > 1);
        corners += Trunc(s * 8.0_ext) != NativeTrunc(ns * 8.0L) || Trunc(c * 8.0_ext) != NativeTrunc(nc * 8.0L);
    }
    // Anywhere in the format's range, NaN and infinity included.
    for (int i = 0; i < kAngles / 10; ++i) {
        const Extended a = gen.Any();
        const Extended s = Sin(a), c = Cos(a);
        const long double ns = sinl(ToNative(a)), nc = cosl(ToNative(a));
        // A NaN on one side only counts as far: if just the native result is NaN, its exponent
        // field 0x7fff puts it many units from a sine.
        far += s.IsNaN() ? !std::isnan(ns) : UnitsApart(s, FromNative(ns)) > 1;
        far += c.IsNaN() ? !std::isnan(nc) : UnitsApart(c, FromNative(nc)) > 1;
    }
    int atanEqual = 0, atanDoubles = 0;
    for (int i = 0; i < kAngles / 3; ++i) {
        const Extended a = gen.Any();
        const Extended t = ArcTan(a);
        const long double nt = atanl(ToNative(a));
        // NaN is settled before UnitsApart, which would measure payloads as if they were numbers.
        // Such operands still belong to the printed total but not to the equal ones.
        if (t.IsNaN() || std::isnan(nt)) {
            far += t.IsNaN() != std::isnan(nt);
            continue;
        }
        atanEqual += Same(t, FromNative(nt));
        atanDoubles += DoubleBits(static_cast<double>(t)) == DoubleBits(static_cast<double>(nt));
        far += UnitsApart(t, FromNative(nt)) > 1;
    }
    std::printf("sin/cos of doubles in [-8, 8]: %d of %d bit-equal to sinl/cosl; atan: %d of %d bit-equal, %d as doubles\n",
                equal, 2 * kAngles, atanEqual, kAngles / 3, atanDoubles);
    EXPECT_EQ(far, 0);
    EXPECT_EQ(corners, 0);
    // At the full share this asks for more than 570000 of 600000 results; the arctangent counts
    // are only printed.
    EXPECT_GT(equal, 2 * kAngles * 95 / 100);
}
