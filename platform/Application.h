// The interface the program includes; each backend declares it.
#pragma once

#if defined(KVARLET_WEB)
#include "platform/web/Application.h"
#else
#include "platform/qt/Application.h"
#endif
