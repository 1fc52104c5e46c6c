// The process entry: runs the program's entry, then the exit processing
// that destroys the forms before the windowing system goes.
#include "platform/Application.h"

int main(int, char**)
{
    const int code = ProgramEntry();
    Application->Finalize();
    return code;
}
