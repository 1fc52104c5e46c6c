// Everything the program's windows use from the component layer.
#pragma once

#include "core/SysUtils.h"
#include "core/Types.h"
#include "platform/Application.h"
#include "platform/Classes.h"
#include "platform/ComCtrls.h"
#include "platform/Controls.h"
#include "platform/CustomControl.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/StdCtrls.h"
#include "platform/Windows.h"
