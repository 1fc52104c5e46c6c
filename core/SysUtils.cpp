#include "core/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

// Numbers become text with std::to_chars, never with printf: the program
// runs in the user's locale (Qt sets it from the environment), and a
// Czech or German LC_NUMERIC would make printf write a decimal comma.

namespace {

// std::to_chars of a double with a precision. Where the standard library
// has no floating-point to_chars (Emscripten's libc++), snprintf writes the
// same text: that C library (musl) keeps '.' as the decimal point in every
// locale it accepts, so the user's locale cannot change it. Nowhere else is
// this branch compiled.
std::to_chars_result DoubleToChars(char* first, char* last, double value, std::chars_format format, int precision)
{
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, format, precision);
#else
    const int n = std::snprintf(first, static_cast<size_t>(last - first), format == std::chars_format::fixed ? "%.*f" : "%.*g",
                                precision, value);
    if (n < 0 || n >= last - first)
        return {last, std::errc::value_too_large};
    return {first + n, std::errc()};
#endif
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How many fraction digits the exact decimal expansion of a finite
// non-negative double has: as many as it has binary fraction digits.
int ExactFractionDigits(double magnitude)
{
    if (magnitude == 0.0)
        return 0;
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent); // in [0.5, 1)
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    while (exponent < 0 && (mantissa & 1) == 0) {
        mantissa >>= 1;
        ++exponent;
    }
    return exponent < 0 ? -exponent : 0;
}

// The exact decimal expansion of a finite non-negative double, with at
// least `minFraction` fraction digits ("30.799999311566352844238281250").
String ExactDecimal(double magnitude, int minFraction)
{
    const int fraction = std::max(minFraction, ExactFractionDigits(magnitude));
    // At most 309 integer digits, the point and the fraction.
    String digits(static_cast<size_t>(fraction) + 312, '\0');
    const auto r = DoubleToChars(digits.data(), digits.data() + digits.size(), magnitude,
                                 std::chars_format::fixed, fraction);
    if (r.ec != std::errc())
        throw Exception("number too long to format");
    digits.resize(static_cast<size_t>(r.ptr - digits.data()));
    return digits;
}

// Rounds a non-negative decimal digit string ("123.4567") at `precision`
// fraction digits, halves away from zero. The input is the exact value with
// more digits than needed, so the first dropped digit decides.
String RoundDecimal(const String& digits, int precision)
{
    const auto dot = digits.find('.');
    String intPart = digits.substr(0, dot);
    String frac = dot == String::npos ? String() : digits.substr(dot + 1);
    frac.resize(static_cast<size_t>(precision) + 1, '0');
    const bool up = frac.back() >= '5';
    frac.pop_back();
    String all = intPart + frac;
    if (up) {
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[i] == '9') { all[i] = '0'; continue; }
            ++all[i];
            break;
        }
        if (i < 0) all.insert(all.begin(), '1');
    }
    const size_t intLen = all.size() - static_cast<size_t>(precision);
    String out = all.substr(0, intLen);
    // Appended piece by piece: "." + substr(...) makes GCC 12 warn of an
    // overlapping copy that cannot happen (-Wrestrict, GCC bug 105329).
    if (precision > 0) {
        out += '.';
        out.append(all, intLen, String::npos);
    }
    return out;
}

} // namespace

static String FormatUncached(const String& pattern, double value);

String Format(const String& pattern, double value)
{
    // A caption is formatted on every animation step, mostly from the same
    // value as the last time (a steady velocity): the exact conversion
    // below is then not repeated. Compared bit for bit, so -0 and NaNs
    // keep their own results.
    thread_local String lastPattern, lastResult;
    thread_local std::uint64_t lastBits = 0;
    thread_local bool haveLast = false;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (haveLast && bits == lastBits && pattern == lastPattern)
        return lastResult;
    String result = FormatUncached(pattern, value);
    lastPattern = pattern;
    lastBits = bits;
    lastResult = result;
    haveLast = true;
    return result;
}

static String FormatUncached(const String& pattern, double value)
{
    const auto pct = pattern.find('%');
    if (pct == String::npos)
        return pattern;
    size_t i = pct + 1;
    int width = 0;
    while (i < pattern.size() && IsDigit(pattern[i]) && width < 10000)
        width = width * 10 + (pattern[i++] - '0');
    int precision = 2; // the default of the fixed conversion
    if (i < pattern.size() && pattern[i] == '.') {
        precision = 0;
        ++i;
        while (i < pattern.size() && IsDigit(pattern[i]) && precision < 10000)
            precision = precision * 10 + (pattern[i++] - '0');
    }
    if (i >= pattern.size() || pattern[i] != 'f')
        throw Exception("Format '" + pattern + "' is invalid or incompatible with argument");

    String number;
    if (!std::isfinite(value)) {
        number = std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    } else {
        number = RoundDecimal(ExactDecimal(std::fabs(value), precision + 1), precision);
        const bool zero = number.find_first_not_of("0.") == String::npos;
        if (std::signbit(value) && !zero) // a rounded zero is written without a minus
            number.insert(number.begin(), '-');
    }
    if (static_cast<int>(number.size()) < width)
        number.insert(0, static_cast<size_t>(width) - number.size(), ' ');
    return pattern.substr(0, pct) + number + pattern.substr(i + 1);
}

String FloatToStr(double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0.0) return "0";
    // printf's "%.15g", whatever the locale.
    char buf[64];
    const auto r = DoubleToChars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    const String s(buf, r.ptr);
    const auto e = s.find('e');
    if (e == String::npos)
        return s;
    // 1e+20 is written 1E20, 1e-07 is written 1E-7.
    const char* first = s.data() + e + 1;
    if (*first == '+') ++first;
    int exponent = 0;
    std::from_chars(first, s.data() + s.size(), exponent);
    char expText[8];
    const auto x = std::to_chars(expText, expText + sizeof expText, exponent);
    return s.substr(0, e) + "E" + String(expText, x.ptr);
}
