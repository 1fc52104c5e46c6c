// The interface the program includes; each backend declares it.
#pragma once

#if defined(KVARLET_WEB)
#include "platform/web/MMSystem.h"
#else
#include "platform/qt/MMSystem.h"
#endif
