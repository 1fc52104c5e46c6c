// The program's UTF-8 text as the system's wide calls take it.
#pragma once

#include "core/SysUtils.h"

#include <string>

std::wstring Wide(const String& text);
