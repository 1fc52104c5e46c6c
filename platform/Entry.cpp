// The process entry: runs the program's entry, then the exit processing
// that destroys the forms before the windowing system goes, then ends the
// process the way the sound service needs.
#include "platform/Application.h"
#include "platform/ProcessExit.h"

int main(int, char**)
{
    const int code = ProgramEntry();
    Application->Finalize();
    return platform::EndProcess(code);
}
