// The process entry: runs the program's entry, then the exit processing
// that destroys the forms before the windowing system goes, then ends the
// process the way the sound service needs.
#include "platform/Application.h"
#include "platform/qt/ProcessExit.h"

#include <malloc.h>

int main(int, char**)
{
    // A handful of threads that allocate little: one malloc arena serves
    // them all, where each would otherwise keep an arena of its own with
    // its own unused remainder (about 60 kB apiece, measured).
    mallopt(M_ARENA_MAX, 1);
    const int code = ProgramEntry();
    Application->Finalize();
    return platform::EndProcess(code);
}
