// The browser's state of the application object.
#pragma once

#include "platform/Application.h"

struct TApplication::Native {
    bool initialized = false;
    bool terminated = false;
};

// Gives the page the accessible names and roles of the controls a form owns.
void DescribeForPage(TComponent* owner);
