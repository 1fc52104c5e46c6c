// Runs checks under the users' locales: the program runs in the locale its
// environment names (Qt sets it at start-up), so text made from numbers or
// parsed from descriptions must come out the same under each of them.
//
// The locales come from tests/support/make_locales.sh through LOCPATH (the
// make_locales fixture of the tests). With LOCPATH set a locale that does
// not load is a failure; without it (a run by hand) the test is skipped.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testlocales {

struct Case {
    int category;         // LC_ALL, or LC_NUMERIC alone over C
    const char* name;
    const char* decimalPoint; // what printf would write, to show the locale took effect
};

// Decimal commas (Czech, German, Turkish, whose "i" also upper-cases to a
// dotted capital), the numeric part alone, and an 8-bit character set
// whose letters above 127 are letters to the C library's ctype functions.
#ifdef _WIN32
// The Windows C library's own names, which every Windows has; its Czech is
// the 8-bit code page 1250.
inline constexpr bool kSystemLocales = true;
inline constexpr Case kCases[] = {
    {LC_ALL, "C", "."},
    {LC_ALL, "Czech", ","},
    {LC_ALL, "German", ","},
    {LC_ALL, "Turkish", ","},
    {LC_NUMERIC, "Czech", ","},
};
#else
inline constexpr bool kSystemLocales = false;
inline constexpr Case kCases[] = {
    {LC_ALL, "C", "."},
    {LC_ALL, "cs_CZ.UTF-8", ","},
    {LC_ALL, "de_DE.UTF-8", ","},
    {LC_ALL, "tr_TR.UTF-8", ","},
    {LC_NUMERIC, "cs_CZ.UTF-8", ","},
    {LC_ALL, "cs_CZ.ISO-8859-2", ","},
};
#endif

inline std::string Describe(const Case& c)
{
    return std::string(c.category == LC_ALL ? "LC_ALL=" : "LC_NUMERIC=") + c.name;
}

// Calls check() under each locale in turn and restores the C locale after.
template <typename Check>
void UnderEachLocale(Check check)
{
    const bool fixture = kSystemLocales || std::getenv("LOCPATH") != nullptr;
    std::string missing;
    for (const Case& c : kCases) {
        SCOPED_TRACE(Describe(c));
        std::setlocale(LC_ALL, "C");
        // A C library may accept the name without having the locale (musl
        // under Emscripten keeps '.'): that counts as not installed.
        const bool loaded = std::setlocale(c.category, c.name) != nullptr;
        if (!loaded || (!fixture && std::strcmp(std::localeconv()->decimal_point, c.decimalPoint) != 0)) {
            if (fixture)
                ADD_FAILURE() << "locale " << c.name << " does not load"
                              << (kSystemLocales ? "" : std::string(" from LOCPATH=") + std::getenv("LOCPATH"));
            missing += std::string(" ") + c.name;
            continue;
        }
        EXPECT_STREQ(std::localeconv()->decimal_point, c.decimalPoint);
        check();
    }
    std::setlocale(LC_ALL, "C");
    if (!missing.empty() && !fixture)
        GTEST_SKIP() << "locales not installed:" << missing
                     << " (run through ctest, or make them with tests/support/make_locales.sh DIR NAME... and set LOCPATH=DIR)";
}

} // namespace testlocales
