// The interface the program includes. What every backend shares is
// declared here; each backend declares the controls themselves.
#pragma once

class TControl;

enum TCursor : int { crDefault = 0, crArrow = -2, crHandPoint = -21 };

// How an assistive tool (a screen reader) is shown a control. By default as
// what it is: a label as text, a picture as an image, a windowed control as
// its widget presents itself, a shape not at all; arNone leaves a
// decoration or a part of another control's text off, arButton makes a
// picture one that can be pressed.
enum TAccessibleRole { arDefault, arNone, arStaticText, arImage, arButton };

// Told of the changes an assistive tool must hear of. The accessibility
// layer above registers itself, so the controls need not know it; until
// then nobody listens.
class AccessibilityObserver {
public:
    virtual ~AccessibilityObserver() = default;
    virtual void CaptionChanged(TControl* control) = 0;
    virtual void StateChanged(TControl* control) = 0;
    virtual void ValueChanged(TControl* control) = 0;
    virtual void ControlDestroyed(TControl* control) = 0;
};
void SetAccessibilityObserver(AccessibilityObserver* observer);

#if defined(KVARLET_WEB)
#include "platform/web/Controls.h"
#else
#include "platform/qt/Controls.h"
#endif
