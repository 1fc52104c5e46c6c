// Extended: the 80-bit extended floating-point format (1 sign bit, a 15-bit
// exponent biased by 16383 and a 64-bit significand with an explicit
// integer bit) computed in software, so that every target gives the bits
// x86-64's long double gives. Elsewhere long double is IEEE quad (AArch64
// Linux, WebAssembly) or plain double (MSVC), and a pixel could move by one.
//
// Every operation rounds its exact result once, to nearest with ties to
// even, as the x87 unit does with its precision set to 64 bits: +, -, *, /,
// Sqrt, the conversions from double and integers (exact) and to double.
// Results too small for the normal range become subnormal; overflow gives
// infinity; an invalid operation gives the x87 default NaN.
//
// Literals are written with the _ext suffix (0.1_ext): the compiler parses
// the decimal text and rounds it once to this format on every target. A
// long double cannot be converted, since its value already depends on the
// target. The wide products and quotients use unsigned __int128 (GCC and
// clang, WebAssembly included), or UInt128 where there is none (32-bit x86).
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>

#if !defined(__SIZEOF_INT128__) || defined(KVARLET_PORTABLE_U128)
#include "core/UInt128.h"
#endif

namespace extended_detail {

// The core's tests are built with UInt128 too (KVARLET_PORTABLE_U128), so
// that both give the same bits.
#if defined(__SIZEOF_INT128__) && !defined(KVARLET_PORTABLE_U128)
__extension__ typedef unsigned __int128 U128;
#else
using U128 = UInt128;
#endif

constexpr int Clz128(U128 v)
{
    const auto hi = static_cast<std::uint64_t>(v >> 64);
    return hi ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

// A finite nonzero value taken apart: magnitude m * 2^(e - 63), m with its
// top bit set (subnormals are normalised here).
struct Parts {
    bool neg;
    int e;
    std::uint64_t m;
};

constexpr int Bias = 16383;
constexpr std::uint16_t MaxExponent = 0x7FFF;
constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;

} // namespace extended_detail

class Extended {
public:
    constexpr Extended() = default; // +0
    constexpr Extended(double value);
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    constexpr Extended(I value);
    Extended(long double) = delete;

    // The raw format: sign and biased exponent, and the significand.
    static constexpr Extended FromBits(std::uint16_t signExponent, std::uint64_t significand)
    {
        Extended r;
        r.se_ = signExponent;
        r.sig_ = significand;
        return r;
    }
    constexpr std::uint16_t SignExponent() const { return se_; }
    constexpr std::uint64_t Significand() const { return sig_; }

    constexpr bool IsNaN() const
    {
        const int exp = se_ & extended_detail::MaxExponent;
        if (exp == extended_detail::MaxExponent)
            return sig_ != extended_detail::TopBit;
        // An unnormal (exponent set, integer bit clear) is invalid, as on x87.
        return exp != 0 && !(sig_ & extended_detail::TopBit);
    }
    constexpr bool IsInf() const
    {
        return (se_ & extended_detail::MaxExponent) == extended_detail::MaxExponent && sig_ == extended_detail::TopBit;
    }
    constexpr bool IsZero() const { return (se_ & extended_detail::MaxExponent) == 0 && sig_ == 0; }
    constexpr bool SignBit() const { return se_ >> 15; }

    // Rounded to nearest even, subnormal or infinite where double needs it.
    explicit constexpr operator double() const;
    // Toward zero; beyond int's range it saturates, NaN gives 0.
    explicit constexpr operator int() const;

    friend constexpr Extended operator-(Extended a)
    {
        a.se_ ^= 0x8000;
        return a;
    }
    friend constexpr Extended operator+(Extended a, Extended b);
    friend constexpr Extended operator-(Extended a, Extended b) { return a + -b; }
    friend constexpr Extended operator*(Extended a, Extended b);
    friend constexpr Extended operator/(Extended a, Extended b);
    friend constexpr bool operator==(Extended a, Extended b);
    friend constexpr std::partial_ordering operator<=>(Extended a, Extended b);

    // The default NaN of an invalid operation (x87's "real indefinite").
    static constexpr Extended DefaultNaN() { return FromBits(0xFFFF, 0xC000000000000000u); }
    static constexpr Extended Infinity(bool neg) { return FromBits(neg ? 0xFFFF : 0x7FFF, extended_detail::TopBit); }

private:
    std::uint64_t sig_ = 0;
    std::uint16_t se_ = 0;
};

Extended Sqrt(Extended x);
// Sine and cosine of x in radians, with an exact reduction by π/2 over the
// whole range, and ArcTan in (-π/2, π/2). Each is computed to about 120
// bits and then rounded once.
Extended Sin(Extended x);
Extended Cos(Extended x);
Extended ArcTan(Extended x);

namespace extended_detail {

constexpr Parts Unpack(Extended x)
{
    const bool neg = x.SignBit();
    const int exp = x.SignExponent() & MaxExponent;
    std::uint64_t m = x.Significand();
    if (m == 0)
        return {neg, 0, 0};
    int e = (exp == 0 ? 1 : exp) - Bias;
    const int shift = std::countl_zero(m);
    return {neg, e - shift, m << shift};
}

// Rounds (-1)^neg * m * 2^q to the format, to nearest even. Whatever lies
// below the 64 kept bits decides the rounding, so a caller that has thrown
// bits away sets bit 0 of m if any of them was nonzero.
constexpr Extended RoundPack(bool neg, int q, U128 m)
{
    const std::uint16_t sign = neg ? 0x8000 : 0;
    if (m == 0)
        return Extended::FromBits(sign, 0);
    const int shift = Clz128(m);
    m <<= shift;
    long exp = static_cast<long>(q) - shift + 127 + Bias; // biased exponent of bit 127
    if (exp >= MaxExponent)
        return Extended::Infinity(neg);
    if (exp < 1) {
        // Subnormal: the kept bits move down to the minimum exponent.
        const long down = 1 - exp;
        if (down >= 128)
            m = 1; // all of it is sticky, far below half of the smallest subnormal
        else
            m = (m >> down) | ((m << (128 - down)) != 0 ? 1 : 0);
        exp = 0;
    }
    std::uint64_t sig = static_cast<std::uint64_t>(m >> 64);
    const auto rest = static_cast<std::uint64_t>(m);
    if (rest > TopBit || (rest == TopBit && (sig & 1))) {
        ++sig;
        if (sig == 0) { // carried out of the significand
            sig = TopBit;
            if (++exp >= MaxExponent)
                return Extended::Infinity(neg);
        } else if (exp == 0 && (sig & TopBit)) {
            exp = 1; // rounded up from subnormal to normal
        }
    }
    return Extended::FromBits(static_cast<std::uint16_t>(sign | exp), sig);
}

// A NaN operand comes out quiet with its payload, as on x87; an encoding
// without the integer bit (unnormal, pseudo-NaN) is invalid there instead.
constexpr Extended Quiet(Extended x)
{
    if ((x.SignExponent() & MaxExponent) != MaxExponent || !(x.Significand() & TopBit))
        return Extended::DefaultNaN();
    return Extended::FromBits(x.SignExponent(), x.Significand() | (TopBit >> 1));
}

// Rounds m (nonzero) shifted right by 1..64 bits to nearest even.
constexpr std::uint64_t RoundShift(std::uint64_t m, int shift)
{
    if (shift >= 64) {
        if (shift > 64)
            return 0;
        return m > TopBit ? 1 : 0;
    }
    std::uint64_t q = m >> shift;
    const std::uint64_t rest = m & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1)))
        ++q;
    return q;
}

} // namespace extended_detail

constexpr Extended::Extended(double value)
{
    using namespace extended_detail;
    // __builtin_bit_cast: Emscripten's libc++ has no std::bit_cast yet.
    const auto bits = __builtin_bit_cast(std::uint64_t, value);
    const bool neg = bits >> 63;
    const int exp = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
    if (exp == 0x7FF) {
        *this = frac ? Quiet(FromBits(neg ? 0xFFFF : 0x7FFF, TopBit | (frac << 11))) : Infinity(neg);
    } else if (exp == 0) {
        *this = RoundPack(neg, -1074, frac); // exact, zero included
    } else {
        se_ = static_cast<std::uint16_t>((neg ? 0x8000 : 0) | (exp - 1023 + Bias));
        sig_ = TopBit | (frac << 11);
    }
}

template <std::integral I>
    requires(!std::same_as<I, bool>)
constexpr Extended::Extended(I value)
{
    const bool neg = value < 0;
    auto magnitude = static_cast<std::uint64_t>(value);
    if (neg)
        magnitude = 0 - magnitude;
    *this = extended_detail::RoundPack(false, 0, magnitude);
    if (neg && magnitude)
        se_ |= 0x8000;
}

constexpr Extended::operator double() const
{
    using namespace extended_detail;
    const std::uint64_t sign = static_cast<std::uint64_t>(SignBit()) << 63;
    if (IsNaN())
        return __builtin_bit_cast(double, sign | 0x7FF8000000000000u | ((sig_ & ~TopBit) >> 11));
    if (IsInf())
        return __builtin_bit_cast(double, sign | 0x7FF0000000000000u);
    if (sig_ == 0)
        return __builtin_bit_cast(double, sign);
    const Parts p = Unpack(*this);
    long exp = static_cast<long>(p.e) + 1023;
    std::uint64_t mant;
    if (exp >= 1) {
        mant = RoundShift(p.m, 11); // 53 bits, or 2^53 on a carry
        if (mant >> 53) {
            mant >>= 1;
            ++exp;
        }
        if (exp >= 0x7FF)
            return __builtin_bit_cast(double, sign | 0x7FF0000000000000u);
        return __builtin_bit_cast(double, sign | (static_cast<std::uint64_t>(exp) << 52) | (mant & ((std::uint64_t{1} << 52) - 1)));
    }
    // Subnormal double: 52 fraction bits at the minimum exponent; a carry
    // into bit 52 makes it the smallest normal, which the same bits encode.
    const long shift = 11 + (1 - exp);
    mant = shift > 64 ? 0 : RoundShift(p.m, static_cast<int>(shift));
    return __builtin_bit_cast(double, sign | mant);
}

constexpr Extended::operator int() const
{
    using namespace extended_detail;
    if (IsNaN())
        return 0;
    if (IsInf())
        return SignBit() ? -2147483647 - 1 : 2147483647;
    if (sig_ == 0)
        return 0;
    const Parts p = Unpack(*this);
    if (p.e < 0)
        return 0;
    if (p.e >= 31)
        return p.neg ? -2147483647 - 1 : 2147483647;
    const auto magnitude = static_cast<std::int64_t>(p.m >> (63 - p.e));
    return static_cast<int>(p.neg ? -magnitude : magnitude);
}

constexpr Extended operator+(Extended a, Extended b)
{
    using namespace extended_detail;
    if (a.IsNaN())
        return Quiet(a);
    if (b.IsNaN())
        return Quiet(b);
    if (a.IsInf()) {
        if (b.IsInf() && a.SignBit() != b.SignBit())
            return Extended::DefaultNaN();
        return a;
    }
    if (b.IsInf())
        return b;
    if (a.IsZero() && b.IsZero())
        return Extended::FromBits(a.SignBit() && b.SignBit() ? 0x8000 : 0, 0);
    Parts x = Unpack(a);
    Parts y = Unpack(b);
    if (a.IsZero())
        return RoundPack(y.neg, y.e - 63, y.m);
    if (b.IsZero())
        return RoundPack(x.neg, x.e - 63, x.m);
    if (x.e < y.e || (x.e == y.e && x.m < y.m)) {
        const Parts t = x;
        x = y;
        y = t;
    }
    // The larger with its top bit at 126 (room for a carry), the smaller
    // aligned below it; bits shifted out are kept as a sticky bit 0.
    const U128 big = static_cast<U128>(x.m) << 62;
    U128 small = static_cast<U128>(y.m) << 62;
    const long d = static_cast<long>(x.e) - y.e;
    if (d >= 127)
        small = 1;
    else if (d > 0)
        small = (small >> d) | ((small << (128 - d)) != 0 ? 1 : 0);
    const int q = x.e - 63 - 62;
    if (x.neg == y.neg)
        return RoundPack(x.neg, q, big + small);
    if (big == small)
        return Extended(); // exact cancellation is +0 when rounding to nearest
    return RoundPack(x.neg, q, big - small);
}

constexpr Extended operator*(Extended a, Extended b)
{
    using namespace extended_detail;
    if (a.IsNaN())
        return Quiet(a);
    if (b.IsNaN())
        return Quiet(b);
    const bool neg = a.SignBit() != b.SignBit();
    if (a.IsInf() || b.IsInf()) {
        if (a.IsZero() || b.IsZero())
            return Extended::DefaultNaN();
        return Extended::Infinity(neg);
    }
    if (a.IsZero() || b.IsZero())
        return Extended::FromBits(neg ? 0x8000 : 0, 0);
    const Parts x = Unpack(a);
    const Parts y = Unpack(b);
    return RoundPack(neg, x.e - 63 + y.e - 63, static_cast<U128>(x.m) * y.m);
}

constexpr Extended operator/(Extended a, Extended b)
{
    using namespace extended_detail;
    if (a.IsNaN())
        return Quiet(a);
    if (b.IsNaN())
        return Quiet(b);
    const bool neg = a.SignBit() != b.SignBit();
    if (a.IsInf())
        return b.IsInf() ? Extended::DefaultNaN() : Extended::Infinity(neg);
    if (b.IsInf())
        return Extended::FromBits(neg ? 0x8000 : 0, 0);
    if (b.IsZero())
        return a.IsZero() ? Extended::DefaultNaN() : Extended::Infinity(neg);
    if (a.IsZero())
        return Extended::FromBits(neg ? 0x8000 : 0, 0);
    const Parts x = Unpack(a);
    const Parts y = Unpack(b);
    // 128 quotient bits in two steps of 64, the final remainder as sticky.
    const U128 n = static_cast<U128>(x.m) << 63;
    const U128 hi = n / y.m;
    const auto r1 = static_cast<std::uint64_t>(n % y.m);
    const U128 n2 = static_cast<U128>(r1) << 64;
    const U128 lo = n2 / y.m;
    const bool sticky = n2 % y.m != 0;
    const U128 quotient = (hi << 64) | lo | (sticky ? 1 : 0);
    return RoundPack(neg, x.e - y.e - 127, quotient);
}

constexpr bool operator==(Extended a, Extended b)
{
    return (a <=> b) == 0;
}

constexpr std::partial_ordering operator<=>(Extended a, Extended b)
{
    using namespace extended_detail;
    if (a.IsNaN() || b.IsNaN())
        return std::partial_ordering::unordered;
    if (a.IsZero() && b.IsZero())
        return std::partial_ordering::equivalent;
    if (a.SignBit() != b.SignBit())
        return a.SignBit() ? std::partial_ordering::less : std::partial_ordering::greater;
    // Same sign: compare magnitudes, infinity above every finite value.
    auto key = [](Extended x) -> U128 {
        if (x.IsInf())
            return ~U128{0};
        if (x.IsZero())
            return 0;
        const Parts p = Unpack(x);
        return (static_cast<U128>(static_cast<std::uint64_t>(p.e + Bias + 64)) << 64) | p.m;
    };
    const U128 ka = key(a);
    const U128 kb = key(b);
    if (ka == kb)
        return std::partial_ordering::equivalent;
    const bool aLarger = ka > kb;
    return aLarger != a.SignBit() ? std::partial_ordering::greater : std::partial_ordering::less;
}

namespace extended_detail {

// The decimal literal text, rounded once: its digits as an integer and a
// power of ten, both exact in 64 bits, give one correctly rounded product
// or quotient. A literal beyond that does not compile.
consteval Extended ParseLiteral(const char* text)
{
    std::uint64_t digits = 0;
    int scale = 0;
    bool point = false;
    const char* p = text;
    for (; *p && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            if (point)
                throw "two decimal points";
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9')
            throw "only decimal literals";
        if (digits == 0 && *p == '0') {
            if (point)
                --scale;
            continue;
        }
        const auto digit = static_cast<std::uint64_t>(*p - '0');
        if (digits > (~std::uint64_t{0} - digit) / 10)
            throw "more significant digits than 64 bits hold";
        digits = digits * 10 + digit;
        if (point)
            --scale;
    }
    if (*p) {
        ++p;
        bool negExp = false;
        if (*p == '+' || *p == '-')
            negExp = *p++ == '-';
        int exp = 0;
        for (; *p; ++p) {
            if (*p < '0' || *p > '9' || exp > 1000)
                throw "bad exponent";
            exp = exp * 10 + (*p - '0');
        }
        scale += negExp ? -exp : exp;
    }
    if (digits == 0)
        return Extended();
    const int n = scale < 0 ? -scale : scale;
    if (n > 27)
        throw "power of ten not exact";
    std::uint64_t five = 1;
    for (int i = 0; i < n; ++i)
        five *= 5;
    const Extended power = RoundPack(false, n, five); // 10^n exactly
    return scale < 0 ? Extended(digits) / power : Extended(digits) * power;
}

} // namespace extended_detail

consteval Extended operator""_ext(const char* text)
{
    return extended_detail::ParseLiteral(text);
}
