#include "platform/ProcessExit.h"

#include "platform/MMSystem.h"
#include "platform/Session.h"
#include "platform/SoundModule.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

int EndProcess(int code)
{
    // Whatever still plays stops and its sink goes while Qt is whole.
    ReleaseSoundOutput();
    // Ends the process here if a termination signal asked for the end.
    ProgramEnded();
#if QT_VERSION < QT_VERSION_CHECK(6, 7, 3)
    // Qt Multimedia before 6.7.3 disconnects its PulseAudio engine from a
    // static destructor without holding the lock of the engine's loop thread,
    // which still runs; libpulse then aborts now and then at exit (assertions
    // in mainloop.c and pdispatch.c, a few runs in a hundred). The program's
    // own objects are gone by now and every sink is destroyed, so the
    // process ends here, before static destruction reaches that engine.
    // Only once the sound module was loaded: otherwise there is no engine
    // and the ordinary exit is kept.
    if (SoundModuleLoaded()) {
        // The standard streams write through stdio (they are synchronised
        // with it unless a program turns that off), so this flushes both.
        std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
        // The leak check normally runs at exit; it must not be skipped.
        // Reports and ends the process with LeakSanitizer's code on a leak.
        __lsan_do_leak_check();
#endif
        std::_Exit(code);
    }
#endif
    return code;
}

} // namespace platform
