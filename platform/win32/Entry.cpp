// The process entry: the program's entry, then the exit processing that
// destroys the forms before the windows go.
#include "platform/Application.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    static TApplication application;
    const int code = ProgramEntry();
    Application->Finalize();
    return code;
}
