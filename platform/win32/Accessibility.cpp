// What a screen reader is told on Windows. Narrator and NVDA read the
// system's own controls (the buttons, the trackbars) through MSAA and UI
// Automation as the system presents them: a window's name is its text,
// which a trackbar and a self-painting control do not show, so it carries
// the program's name for them. The sliders' value words and the pictures'
// roles go through Dynamic Annotation (IAccPropServices), the system's way
// of adding to a standard control. Windowless controls (labels, pictures)
// have no window of their own and are not shown to a screen reader: that
// needs an accessibility server of the layer's own, which is not written.
// The announcements are Announcements.cpp's.
#include "platform/win32/Accessibility.h"

#include "platform/Accessibility.h"
#include "platform/AccessibleWords.h"
#include "platform/OneWindow.h"
#include "platform/win32/Controls.h"

#include <initguid.h>

#include <oleacc.h>

namespace {

// The system's annotation service, or null where it has none.
IAccPropServices* Annotations()
{
    static IAccPropServices* services = [] {
        IAccPropServices* s = nullptr;
        if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                    reinterpret_cast<void**>(&s))))
            s = nullptr;
        return s;
    }();
    return services;
}

void Annotate(HWND hwnd, const MSAAPROPID& property, const String& text)
{
    if (IAccPropServices* s = Annotations())
        s->SetHwndPropStr(hwnd, OBJID_CLIENT, CHILDID_SELF, property, Wide(text).c_str());
}

void Describe(TControl* c)
{
    auto* windowed = dynamic_cast<TWinControl*>(c);
    HWND hwnd = windowed ? windowed->Handle() : nullptr;
    if (!hwnd)
        return;
    const TAccessibleRole role = platform::AccessibleRoleOf(c);
    // A button shows its caption, which is its name; the others show no text.
    if (!c->AccessibleName.empty() && c->Caption().empty())
        SetWindowTextW(hwnd, Wide(c->AccessibleName).c_str());
    if (!c->AccessibleDescription.empty())
        Annotate(hwnd, PROPID_ACC_DESCRIPTION, c->AccessibleDescription);
    if (role == arButton)
        if (IAccPropServices* s = Annotations()) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_I4;
            v.lVal = ROLE_SYSTEM_PUSHBUTTON;
            s->SetHwndProp(hwnd, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_ROLE, v);
        }
    if (platform::SaysValueInWords(c)) {
        String words;
        try {
            words = platform::AccessibleWords(c);
        } catch (...) {
            return; // the program's words failed: the system's number stays
        }
        Annotate(hwnd, PROPID_ACC_VALUE, words);
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
    }
}

} // namespace

void DescribeForScreenReaders(TComponent* owner)
{
    platform::DescribeOwnedControls(owner, Describe);
}

namespace platform {

void InstallAccessibility()
{
    // The annotation service is a COM object of the program's thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    static DescribingObserver observer(Describe);
    SetAccessibilityObserver(&observer);
}

void SetDescription(TControl* control, const String& description)
{
    control->AccessibleDescription = description;
    Describe(control);
}

void SetDescriptionOnReturn(TWinControl* control, const String& description) { SetDescription(control, description); }

} // namespace platform
