// How the process ends once the program's own objects are gone.
#pragma once

namespace platform {

// Call last, after the application object was destroyed: stops the sound,
// then returns code for main to return, or ends the process by the
// termination signal that asked for the end (Session.h).
int EndProcess(int code);

} // namespace platform
