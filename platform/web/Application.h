// The browser's part of the application object.
#pragma once

#include "platform/OneWindow.h"

// Gives the page the accessible names and roles of the controls a form owns.
void DescribeForPage(TComponent* owner);
