// Everything the program's windows use from the component layer.
#pragma once

#include "Application.h"
#include "Classes.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Types.h"
#include "Windows.h"
