// The interface the program includes; each backend declares it.
#pragma once

#if defined(KVARLET_WEB)
#include "platform/web/StdCtrls.h"
#else
#include "platform/qt/StdCtrls.h"
#endif
