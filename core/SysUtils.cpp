#include "core/SysUtils.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// Rounds a non-negative decimal digit string ("123.4567") at `precision`
// fraction digits, halves away from zero. The input has more digits than
// needed; only the first dropped digit decides, which is exact for halves.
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
    if (precision > 0) out += "." + all.substr(intLen);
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
    while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])))
        width = width * 10 + (pattern[i++] - '0');
    int precision = 2; // the default of the fixed conversion
    if (i < pattern.size() && pattern[i] == '.') {
        precision = 0;
        ++i;
        while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])))
            precision = precision * 10 + (pattern[i++] - '0');
    }
    if (i >= pattern.size() || pattern[i] != 'f')
        throw Exception("Format '" + pattern + "' is invalid or incompatible with argument");

    String number;
    if (!std::isfinite(value)) {
        number = std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    } else {
        // 40 extra digits: the first dropped digit is then exact for every
        // double that matters; the rest only has to say "not zero".
        char buf[512];
        std::snprintf(buf, sizeof buf, "%.*f", precision + 40, std::fabs(value));
        number = RoundDecimal(buf, precision);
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
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    String s = buf;
    const auto e = s.find('e');
    if (e == String::npos)
        return s;
    // 1e+20 is written 1E20, 1e-07 is written 1E-7.
    String mantissa = s.substr(0, e);
    int exponent = std::stoi(s.substr(e + 1));
    return mantissa + "E" + std::to_string(exponent);
}
