// How the process ends once the program's own objects are gone.
#pragma once

namespace platform {

// Call last, after the application object was destroyed; returns code for
// main to return, or ends the process with it (see ProcessExit.cpp).
int EndProcess(int code);

} // namespace platform
