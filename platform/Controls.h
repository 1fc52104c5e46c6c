// The interface the program includes; each backend declares it.
#pragma once

#if defined(KVARLET_WEB)
#include "platform/web/Controls.h"
#else
#include "platform/qt/Controls.h"
#endif
