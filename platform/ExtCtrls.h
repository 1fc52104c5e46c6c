// The interface the program includes; each backend declares it.
#pragma once

#if defined(KVARLET_WEB)
#include "platform/web/ExtCtrls.h"
#else
#include "platform/qt/ExtCtrls.h"
#endif
