// How a control is shown to a screen reader, alike on every backend.
#include "platform/AccessibleWords.h"

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

namespace platform {

TAccessibleRole AccessibleRoleOf(const TControl* control)
{
    if (control->AccessibleRole != arDefault)
        return control->AccessibleRole;
    if (dynamic_cast<const TLabel*>(control))
        return arStaticText;
    if (dynamic_cast<const TImage*>(control))
        return arImage;
    if (dynamic_cast<const TGraphicControl*>(control))
        return arNone; // shapes are decoration
    return arDefault;
}

String AccessibleWords(const TControl* control)
{
    return control->AccessibleText ? control->AccessibleText() : control->Caption();
}

bool SaysValueInWords(const TControl* control)
{
    return control->AccessibleText && dynamic_cast<const TTrackBar*>(control);
}

} // namespace platform
