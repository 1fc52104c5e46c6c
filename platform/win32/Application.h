// Windows' state of the application object.
#pragma once

#include "platform/Application.h"

struct TApplication::Native {
    bool initialized = false;
    bool terminated = false;
};
