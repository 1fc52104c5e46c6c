// UInt128, the wide integer of targets without unsigned __int128, against
// the built-in type where there is one: every operation on operands at the
// carries' and borrows' edges and on random ones must give the same bits.
// (Where there is none, the Extended tests compare the arithmetic built on
// it with the x87 unit's.)
#include "core/UInt128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#ifdef __SIZEOF_INT128__

namespace {

__extension__ typedef unsigned __int128 Native;

Native ToNative(UInt128 v) { return (static_cast<Native>(v.High()) << 64) | v.Low(); }
UInt128 FromNative(Native v) { return {static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v)}; }

std::vector<Native> Operands()
{
    const std::uint64_t edges[] = {0, 1, 2, 3, 0xffffffffu, 0x100000000u, 0x7fffffffffffffffu,
                                   0x8000000000000000u, 0xfffffffffffffffeu, 0xffffffffffffffffu};
    std::vector<Native> v;
    for (std::uint64_t hi : edges)
        for (std::uint64_t lo : edges)
            v.push_back((static_cast<Native>(hi) << 64) | lo);
    std::mt19937_64 rng(128);
    for (int i = 0; i < 60; ++i) {
        // Random halves, and random values of every length.
        const Native r = (static_cast<Native>(rng()) << 64) | rng();
        v.push_back(r);
        v.push_back(r >> (rng() % 128));
    }
    return v;
}

} // namespace

TEST(UInt128, ArithmeticAndBitsAreTheBuiltInTypes)
{
    const std::vector<Native> values = Operands();
    int bad = 0;
    for (Native a : values) {
        const UInt128 x = FromNative(a);
        bad += ToNative(~x) != static_cast<Native>(~a);
        bad += ToNative(++UInt128(x)) != a + 1;
        bad += ToNative(--UInt128(x)) != a - 1;
        bad += static_cast<std::uint64_t>(x) != static_cast<std::uint64_t>(a);
        bad += static_cast<bool>(x) != (a != 0);
        for (Native b : values) {
            const UInt128 y = FromNative(b);
            bad += ToNative(x + y) != a + b;
            bad += ToNative(x - y) != a - b;
            bad += ToNative(x * y) != a * b;
            bad += ToNative(x & y) != (a & b);
            bad += ToNative(x | y) != (a | b);
            bad += ToNative(x ^ y) != (a ^ b);
            bad += (x == y) != (a == b);
            bad += (x < y) != (a < b);
            bad += (x > y) != (a > b);
            bad += (x <= y) != (a <= b);
            if (b != 0) {
                bad += ToNative(x / y) != a / b;
                bad += ToNative(x % y) != a % b;
            }
            if (bad) {
                ADD_FAILURE() << "first difference at operands " << std::hex << static_cast<std::uint64_t>(a >> 64) << ":"
                              << static_cast<std::uint64_t>(a) << " and " << static_cast<std::uint64_t>(b >> 64) << ":"
                              << static_cast<std::uint64_t>(b);
                return;
            }
        }
    }
}

TEST(UInt128, ShiftsByEveryCount)
{
    for (Native a : Operands())
        for (int n = 0; n < 128; ++n) {
            ASSERT_EQ(ToNative(FromNative(a) << n), a << n) << "shift left by " << n;
            ASSERT_EQ(ToNative(FromNative(a) >> n), a >> n) << "shift right by " << n;
        }
}

#else

TEST(UInt128, ArithmeticAndBitsAreTheBuiltInTypes)
{
    GTEST_SKIP() << "no unsigned __int128 here to compare with (the Extended tests check the arithmetic on it)";
}

#endif

// Extended's literals are rounded at compile time through it.
static_assert(UInt128(1, 0) / UInt128(3) == UInt128(0x5555555555555555u) && UInt128(1, 0) % UInt128(3) == UInt128(1));
static_assert((UInt128(0xffffffffffffffffu) * UInt128(0xffffffffffffffffu)).High() == 0xfffffffffffffffeu);
