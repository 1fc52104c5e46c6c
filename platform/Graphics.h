// The interface the program includes; each backend declares it.
#pragma once

#if defined(KVARLET_WEB)
#include "platform/web/Graphics.h"
#else
#include "platform/qt/Graphics.h"
#endif
