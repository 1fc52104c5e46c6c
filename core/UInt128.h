// UInt128: an unsigned 128-bit integer of two 64-bit halves, for targets
// whose compiler has no unsigned __int128 (32-bit x86, where the program
// runs on Windows). It wraps modulo 2^128 as the built-in type does, and
// is constexpr throughout, since Extended's literals are rounded at
// compile time.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

class UInt128 {
public:
    constexpr UInt128() = default;
    constexpr UInt128(std::uint64_t low) : lo_(low) {}
    constexpr UInt128(std::uint64_t high, std::uint64_t low) : hi_(high), lo_(low) {}

    constexpr std::uint64_t High() const { return hi_; }
    constexpr std::uint64_t Low() const { return lo_; }
    explicit constexpr operator std::uint64_t() const { return lo_; }
    explicit constexpr operator bool() const { return (hi_ | lo_) != 0; }

    friend constexpr bool operator==(UInt128 a, UInt128 b) = default;
    friend constexpr std::strong_ordering operator<=>(UInt128 a, UInt128 b)
    {
        return a.hi_ != b.hi_ ? a.hi_ <=> b.hi_ : a.lo_ <=> b.lo_;
    }

    friend constexpr UInt128 operator~(UInt128 a) { return {~a.hi_, ~a.lo_}; }
    friend constexpr UInt128 operator|(UInt128 a, UInt128 b) { return {a.hi_ | b.hi_, a.lo_ | b.lo_}; }
    friend constexpr UInt128 operator&(UInt128 a, UInt128 b) { return {a.hi_ & b.hi_, a.lo_ & b.lo_}; }
    friend constexpr UInt128 operator^(UInt128 a, UInt128 b) { return {a.hi_ ^ b.hi_, a.lo_ ^ b.lo_}; }

    // Shifts by 0..127, as the built-in type allows.
    friend constexpr UInt128 operator<<(UInt128 a, int n)
    {
        if (n == 0)
            return a;
        if (n >= 64)
            return {a.lo_ << (n - 64), 0};
        return {(a.hi_ << n) | (a.lo_ >> (64 - n)), a.lo_ << n};
    }
    friend constexpr UInt128 operator>>(UInt128 a, int n)
    {
        if (n == 0)
            return a;
        if (n >= 64)
            return {0, a.hi_ >> (n - 64)};
        return {a.hi_ >> n, (a.lo_ >> n) | (a.hi_ << (64 - n))};
    }
    // Other integer types of shift count, as long or unsigned.
    template <typename N>
    friend constexpr UInt128 operator<<(UInt128 a, N n) { return a << static_cast<int>(n); }
    template <typename N>
    friend constexpr UInt128 operator>>(UInt128 a, N n) { return a >> static_cast<int>(n); }

    friend constexpr UInt128 operator+(UInt128 a, UInt128 b)
    {
        const std::uint64_t lo = a.lo_ + b.lo_;
        return {a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo};
    }
    friend constexpr UInt128 operator-(UInt128 a, UInt128 b)
    {
        return {a.hi_ - b.hi_ - (a.lo_ < b.lo_ ? 1 : 0), a.lo_ - b.lo_};
    }
    friend constexpr UInt128 operator*(UInt128 a, UInt128 b)
    {
        UInt128 low = Product(a.lo_, b.lo_);
        low.hi_ += a.hi_ * b.lo_ + a.lo_ * b.hi_;
        return low;
    }
    friend constexpr UInt128 operator/(UInt128 a, UInt128 b)
    {
        UInt128 rest;
        return Divide(a, b, rest);
    }
    friend constexpr UInt128 operator%(UInt128 a, UInt128 b)
    {
        UInt128 rest;
        Divide(a, b, rest);
        return rest;
    }

    constexpr UInt128& operator<<=(int n) { return *this = *this << n; }
    constexpr UInt128& operator>>=(int n) { return *this = *this >> n; }
    constexpr UInt128& operator|=(UInt128 b) { return *this = *this | b; }
    constexpr UInt128& operator&=(UInt128 b) { return *this = *this & b; }
    constexpr UInt128& operator+=(UInt128 b) { return *this = *this + b; }
    constexpr UInt128& operator-=(UInt128 b) { return *this = *this - b; }
    constexpr UInt128& operator*=(UInt128 b) { return *this = *this * b; }
    constexpr UInt128& operator/=(UInt128 b) { return *this = *this / b; }
    constexpr UInt128& operator++() { return *this += 1; }
    constexpr UInt128& operator--() { return *this -= 1; }

private:
    // The full product of two 64-bit halves, from 32-bit pieces.
    static constexpr UInt128 Product(std::uint64_t a, std::uint64_t b)
    {
        const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
        return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xffffffffu)};
    }

    static constexpr int CountLeadingZeros(UInt128 v)
    {
        return v.hi_ ? std::countl_zero(v.hi_) : 64 + std::countl_zero(v.lo_);
    }

    // Shift and subtract from the divisor's top bit aligned with the
    // dividend's, one quotient bit a step. A zero divisor is undefined for
    // the built-in type; here it gives zero rather than looping.
    static constexpr UInt128 Divide(UInt128 a, UInt128 b, UInt128& rest)
    {
        rest = 0;
        if (!b)
            return 0;
        if (a < b) {
            rest = a;
            return 0;
        }
        if (!a.hi_ && !b.hi_) {
            rest = a.lo_ % b.lo_;
            return a.lo_ / b.lo_;
        }
        const int steps = CountLeadingZeros(b) - CountLeadingZeros(a);
        UInt128 d = b << steps;
        UInt128 q;
        for (int i = 0; i <= steps; ++i) {
            q <<= 1;
            if (a >= d) {
                a -= d;
                q.lo_ |= 1;
            }
            d >>= 1;
        }
        rest = a;
        return q;
    }

    std::uint64_t hi_ = 0;
    std::uint64_t lo_ = 0;
};
