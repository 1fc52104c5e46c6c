#include "core/Extended.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>

using extended_detail::Clz128;
using extended_detail::Parts;
using extended_detail::RoundPack;
using extended_detail::U128;
using extended_detail::Unpack;

Extended Sqrt(Extended x)
{
    if (x.IsNaN())
        return extended_detail::Quiet(x);
    if (x.IsZero())
        return x; // sqrt(-0) is -0
    if (x.SignBit())
        return Extended::DefaultNaN();
    if (x.IsInf())
        return x;
    const Parts p = Unpack(x);
    // x = m * 2^k; the root of m * 2^t (t makes k - t even) is a 64-bit
    // integer r with remainder m * 2^t - r^2. The root is never halfway
    // between two integers, so it rounds up exactly when the remainder
    // exceeds r.
    const int k = p.e - 63;
    const int t = (k & 1) ? 63 : 64;
    const U128 n = static_cast<U128>(p.m) << t;
    // The double's root as a start (the exact floor comes from the steps
    // below whatever its last bits), one Newton step to about 100 bits.
    const double start = std::sqrt(std::ldexp(static_cast<double>(static_cast<std::uint64_t>(n >> 64)), 64));
    const U128 guess = start >= 18446744073709551615.0 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(start);
    U128 root = (guess + n / guess) >> 1;
    if (root > ~std::uint64_t{0})
        root = ~std::uint64_t{0};
    while (root * root > n)
        --root;
    while (root < ~std::uint64_t{0} && (root + 1) * (root + 1) <= n)
        ++root;
    const U128 rest = n - root * root;
    if (rest > root)
        ++root;
    return RoundPack(false, (k - t) / 2, root);
}

namespace {

// A value to about 128 bits for the transcendental functions:
// (-1)^neg * m * 2^exp, m with bit 127 set, or m = 0 for zero. Each
// operation truncates; a result carries a few units of 2^-127 of error.
struct Wide {
    bool neg = false;
    int exp = 0;
    U128 m = 0;
};

Wide Normal(bool neg, int exp, U128 m)
{
    if (m == 0)
        return {};
    const int shift = Clz128(m);
    return {neg, exp - shift, m << shift};
}

Wide FromExtended(Extended x)
{
    if (x.IsZero())
        return {};
    const Parts p = Unpack(x);
    return {p.neg, p.e - 127, static_cast<U128>(p.m) << 64};
}

Extended ToExtended(Wide w)
{
    return RoundPack(w.neg, w.exp, w.m);
}

Wide Negate(Wide a)
{
    a.neg = !a.neg;
    return a;
}

Wide Mul(Wide a, Wide b)
{
    if (a.m == 0 || b.m == 0)
        return {};
    const U128 mask = ~std::uint64_t{0};
    const U128 ah = a.m >> 64, al = a.m & mask, bh = b.m >> 64, bl = b.m & mask;
    const U128 hh = ah * bh, hl = ah * bl, lh = al * bh, ll = al * bl;
    const U128 mid = (hl & mask) + (lh & mask) + (ll >> 64);
    const U128 high = hh + (hl >> 64) + (lh >> 64) + (mid >> 64);
    return Normal(a.neg != b.neg, a.exp + b.exp + 128, high);
}

Wide Add(Wide a, Wide b)
{
    if (b.m == 0)
        return a;
    if (a.m == 0)
        return b;
    if (a.exp < b.exp || (a.exp == b.exp && a.m < b.m)) {
        const Wide t = a;
        a = b;
        b = t;
    }
    const int d = a.exp - b.exp + 1;
    const U128 big = a.m >> 1;
    const U128 small = d >= 128 ? 0 : b.m >> d;
    return Normal(a.neg, a.exp + 1, a.neg == b.neg ? big + small : big - small);
}

Wide Sub(Wide a, Wide b)
{
    return Add(a, Negate(b));
}

Wide Div(Wide a, Wide b)
{
    if (a.m == 0)
        return {};
    // Long division of the significands, one quotient bit at a time.
    U128 rest = a.m;
    U128 q = 0;
    if (rest >= b.m) {
        rest -= b.m;
        q = 1;
    }
    for (int i = 0; i < 127; ++i) {
        const bool carry = (rest >> 127) != 0;
        rest <<= 1;
        q <<= 1;
        if (carry || rest >= b.m) {
            rest -= b.m;
            q |= 1;
        }
    }
    return Normal(a.neg != b.neg, a.exp - b.exp - 127, q);
}

// 1/n! for the Taylor series; terms up to 1/35! reach below 2^-128 of the
// result for arguments up to π/4.
constexpr int Terms = 36;

const std::array<Wide, Terms>& InverseFactorials()
{
    static const std::array<Wide, Terms> table = [] {
        std::array<Wide, Terms> t;
        t[0] = {false, -127, U128{1} << 127};
        for (int n = 1; n < Terms; ++n) {
            const U128 q = t[n - 1].m / static_cast<unsigned>(n);
            const U128 r = t[n - 1].m % static_cast<unsigned>(n);
            const int shift = Clz128(q);
            t[n] = {false, t[n - 1].exp - shift, (q << shift) | ((r << shift) / static_cast<unsigned>(n))};
        }
        return t;
    }();
    return table;
}

// sin r and cos r for |r| <= π/4 (plus rounding), by Horner in r².
Wide SinKernel(Wide r)
{
    const auto& c = InverseFactorials();
    const Wide r2 = Mul(r, r);
    Wide p = c[35];
    for (int n = 33; n >= 1; n -= 2)
        p = Sub(c[static_cast<std::size_t>(n)], Mul(r2, p));
    return Mul(r, p);
}

Wide CosKernel(Wide r)
{
    const auto& c = InverseFactorials();
    const Wide r2 = Mul(r, r);
    Wide p = c[34];
    for (int n = 32; n >= 0; n -= 2)
        p = Sub(c[static_cast<std::size_t>(n)], Mul(r2, p));
    return p;
}

// π/2 to 128 bits.
const Wide HalfPi{false, -127, (U128{0xc90fdaa22168c234u} << 64) | 0xc4c6628b80dc1cd1u};

// The bits of 2/π after the point, most significant first: enough for a
// window of 256 bits at the largest exponent of the format.
constexpr std::uint64_t TwoOverPi[] = {
#include "core/TwoOverPi.inc"
};

// |x| = (4k + quadrant + f) * π/2 with |f| <= 1/2; returns f * π/2.
// x's significand times a 256-bit window of 2/π, chosen so that the
// integer part above 2 bits drops out, leaves the fraction with error
// below 2^-190, ample for the closest approach of any x to a multiple of
// π/2.
Wide Reduce(const Parts& x, int& quadrant)
{
    if (x.e < -1) { // |x| < 1/2 <= π/4
        quadrant = 0;
        return {false, x.e - 127, static_cast<U128>(x.m) << 64};
    }
    const int E = x.e - 63; // |x| = m * 2^E
    const int first = E - 1 > 1 ? E - 1 : 1; // index of the window's first bit of 2/π, from 1
    const int offset = first - 1;
    const auto at = static_cast<std::size_t>(offset / 64);
    const int sh = offset % 64;
    std::uint64_t window[4];
    for (std::size_t j = 0; j < 4; ++j) {
        const std::uint64_t lo = sh ? TwoOverPi[at + j + 1] >> (64 - sh) : 0;
        window[j] = (TwoOverPi[at + j] << sh) | lo;
    }
    // 320-bit product, p[0] least significant.
    std::uint64_t p[5] = {};
    for (std::size_t j = 0; j < 4; ++j) {
        const U128 prod = static_cast<U128>(x.m) * window[3 - j] + p[j];
        p[j] = static_cast<std::uint64_t>(prod);
        p[j + 1] = static_cast<std::uint64_t>(prod >> 64);
    }
    const int unit = 255 + first - E; // bit of weight 1 (quarter turns), 254..320
    auto word = [&](int i) -> std::uint64_t { return i >= 0 && i < 5 ? p[i] : 0; };
    auto bitAt = [&](int j) -> unsigned { return static_cast<unsigned>(word(j / 64) >> (j % 64)) & 1u; };
    // Keeps the bits below the unit bit.
    auto fraction = [&] {
        for (int i = 0; i < 5; ++i) {
            if (i * 64 >= unit)
                p[i] = 0;
            else if (unit - i * 64 < 64)
                p[i] &= (std::uint64_t{1} << (unit - i * 64)) - 1;
        }
    };
    unsigned q = bitAt(unit) | (bitAt(unit + 1) << 1);
    fraction();
    bool neg = false;
    if (bitAt(unit - 1)) { // f > 1/2: the next quadrant, less 1 - f
        ++q;
        neg = true;
        unsigned borrow = 1;
        for (auto& w : p) { // two's complement, then back to the fraction's bits
            w = ~w + borrow;
            borrow = borrow && w == 0;
        }
        fraction();
    }
    quadrant = static_cast<int>(q & 3);
    int top = 319;
    while (top >= 0 && word(top / 64) == 0)
        top -= 64;
    if (top < 0)
        return {};
    top -= std::countl_zero(word(top / 64));
    // The 128 bits from the top one down.
    U128 m;
    const int low = top - 127;
    if (low < 0) {
        m = ((static_cast<U128>(p[1]) << 64) | p[0]) << -low;
    } else {
        const int i = low / 64, sh = low % 64;
        auto part = [&](int k) { return sh ? (word(k) >> sh) | (word(k + 1) << (64 - sh)) : word(k); };
        m = (static_cast<U128>(part(i + 1)) << 64) | part(i);
    }
    const Wide f{neg, top - 127 - unit, m};
    return Mul(f, HalfPi);
}

// sin or cos of a finite x: the kernel of the reduced argument chosen by
// the quadrant.
Extended SinCos(Extended x, bool cosine)
{
    if (x.IsNaN())
        return extended_detail::Quiet(x);
    if (x.IsInf())
        return Extended::DefaultNaN();
    if (x.IsZero())
        return cosine ? Extended(1) : x;
    const Parts p = Unpack(x);
    int quadrant = 0;
    const Wide r = Reduce(p, quadrant);
    if (cosine)
        quadrant += 1; // cos x = sin(x + π/2)
    else if (p.neg)
        quadrant += 2; // sin(-x) = -sin x
    Wide v;
    switch (quadrant & 3) {
    case 0: v = SinKernel(r); break;
    case 1: v = CosKernel(r); break;
    case 2: v = Negate(SinKernel(r)); break;
    default: v = Negate(CosKernel(r)); break;
    }
    return ToExtended(v);
}

} // namespace

Extended Sin(Extended x)
{
    return SinCos(x, false);
}

Extended Cos(Extended x)
{
    return SinCos(x, true);
}

Extended ArcTan(Extended x)
{
    if (x.IsNaN())
        return extended_detail::Quiet(x);
    if (x.IsZero())
        return x;
    const bool neg = x.SignBit();
    if (x.IsInf()) {
        Wide y = HalfPi;
        y.neg = neg;
        return ToExtended(y);
    }
    // Newton's method on sin y - t cos y = 0 for y in [0, π/2), from the
    // double's arctangent; three steps take its 53 bits past 120 whatever
    // the library's last bit. Beyond π/4 the kernels take π/2 - y.
    const Wide t = FromExtended(neg ? -x : x);
    const double start = std::atan(static_cast<double>(neg ? -x : x));
    Wide y = start > 0 ? FromExtended(Extended(start)) : t;
    for (int step = 0; step < 3; ++step) {
        Wide s, c;
        if (y.m != 0 && (y.exp > -128 || (y.exp == -128 && y.m > HalfPi.m))) { // y > π/4
            const Wide z = Sub(HalfPi, y);
            s = CosKernel(z);
            c = SinKernel(z);
        } else {
            s = SinKernel(y);
            c = CosKernel(y);
        }
        y = Sub(y, Div(Sub(s, Mul(t, c)), Add(c, Mul(t, s))));
    }
    y.neg = neg;
    return ToExtended(y);
}
