// Program entry: the backdrop, then the main window, then the message loop.
#include "main/Back.h"
#include "main/Main.h"

int ProgramEntry()
{
    try {
        try {
            Application->Initialize();
            Application->SetTitle("Kvarlet");
            Application->CreateForm(frmBack);
            Application->CreateForm(frmMain);
            Application->Run();
        } catch (Exception& exception) {
            Application->ShowException(&exception);
        } catch (...) {
            try {
                throw Exception("");
            } catch (Exception& exception) {
                Application->ShowException(&exception);
            }
        }
    } catch (...) {
        // The exception box itself failed; the exit code stays 0.
    }
    return 0;
}
