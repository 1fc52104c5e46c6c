// The interface the program includes; each backend declares it.
#pragma once

#if defined(KVARLET_WEB)
#include "platform/web/Font.h"
#else
#include "platform/qt/Font.h"
#endif
