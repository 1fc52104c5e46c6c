// The page's entry: the program builds its forms and returns; the page's
// event loop runs it from then on, so nothing is finalised here.
#include "platform/Application.h"

int main()
{
    static TApplication application;
    return ProgramEntry();
}
