// Layer-internal: how the resource calls read their arguments, the same on
// every backend; each backend looks the resources up in its own store.
#pragma once

#include "platform/WinTypes.h"

#include <string>

namespace platform {

// A type or name as the store files it: in upper case, as the original
// system's names match without regard to case, and an integer id as "#n",
// so an id passed as a pointer value is never dereferenced.
std::string ResourcePart(LPCSTR s);

// The program's own module, the only one that holds resources; null means it too.
bool IsOurModule(HMODULE hModule);

} // namespace platform
