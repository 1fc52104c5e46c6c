// What Windows' screen readers are told of the controls with a window.
#pragma once

#include "platform/Classes.h"

// Gives the windows of the controls `owner` owns their names, values and
// roles; the application does it for each form once it is complete, as the
// program gives its controls their names in the form's constructor.
void DescribeForScreenReaders(TComponent* owner);
