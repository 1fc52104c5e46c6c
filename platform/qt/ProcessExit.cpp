#include "platform/qt/ProcessExit.h"

#include "platform/qt/Sound.h"
#include "platform/qt/Session.h"

namespace platform {

int EndProcess(int code)
{
    // Whatever still plays stops, and the sound thread ends, while Qt is whole.
    ReleaseSoundOutput();
    // Ends the process here if a termination signal asked for the end.
    ProgramEnded();
    return code;
}

} // namespace platform
