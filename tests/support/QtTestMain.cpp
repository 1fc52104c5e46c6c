// Test entry for everything that needs the windowing system: Qt's offscreen
// platform unless a display is chosen, the application object initialised
// once, and exceptions from handlers recorded instead of shown in a box.
#include "Testing.h"

#include <gtest/gtest.h>

#include <cstdlib>

std::vector<String> g_handlerExceptions;

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    Application->OnException = [](TObject*, const Exception& e) { g_handlerExceptions.push_back(e.Message); };
    const int result = RUN_ALL_TESTS();
    Application->Finalize();
    return result;
}
