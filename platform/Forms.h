// The interface the program includes; each backend declares it.
#pragma once

#if defined(KVARLET_WEB)
#include "platform/web/Forms.h"
#else
#include "platform/qt/Forms.h"
#endif
