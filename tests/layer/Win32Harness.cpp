// Windows' harness of the backend-neutral layer tests: the system's message
// loop, and the application object started as the program's entry starts it.
#include "Harness.h"

#include "platform/Application.h"

#include <gtest/gtest.h>

#include <windows.h>

void harness::RunFor(double ms)
{
    const ULONGLONG end = GetTickCount64() + ULONGLONG(ms);
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(end - now), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    static TApplication application;
    application.Initialize();
    return RUN_ALL_TESTS();
}
