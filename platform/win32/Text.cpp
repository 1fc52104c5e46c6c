/*
 * Turns UTF-8 into UTF-16 by calling the system twice, once to measure and once to fill.
 */
#include "platform/win32/Text.h"

#include <windows.h>

#include <algorithm>

std::wstring Wide(const String& text)
{
    // The call fails on a length of zero.
    if (text.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(std::max(0, n)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}
