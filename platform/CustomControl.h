// The interface the program includes; each backend declares it.
#pragma once

#if defined(KVARLET_WEB)
#include "platform/web/CustomControl.h"
#else
#include "platform/qt/CustomControl.h"
#endif
