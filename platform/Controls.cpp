// What a control does alike on every backend: its state setters and the
// notifications an assistive tool hears of.
#include "platform/Controls.h"

namespace {

AccessibilityObserver* g_accessibility = nullptr;

} // namespace

void SetAccessibilityObserver(AccessibilityObserver* observer)
{
    g_accessibility = observer;
}

AccessibilityObserver* TControl::Observer()
{
    return g_accessibility;
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    VisibleChanged();
    if (g_accessibility)
        g_accessibility->StateChanged(this);
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    EnabledChanged();
    if (g_accessibility)
        g_accessibility->StateChanged(this);
}

void TControl::SetCaption(const String& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    TextChanged();
    if (g_accessibility)
        g_accessibility->CaptionChanged(this);
}

void TControl::AccessibleValueChanged()
{
    if (g_accessibility)
        g_accessibility->ValueChanged(this);
}
