// The interface the program includes; each backend declares it.
#pragma once

#if defined(KVARLET_WEB)
#include "platform/web/ComCtrls.h"
#else
#include "platform/qt/ComCtrls.h"
#endif
