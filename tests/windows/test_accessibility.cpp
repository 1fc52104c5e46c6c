// What a Windows screen reader reads of the controls with a window, through
// the system's own accessibility (oleacc): the program's names. (Wine's
// oleacc gives every window the client role and keeps no annotations, so
// the roles and the value words are left to a real Windows.)
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/win32/Accessibility.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace {

std::wstring NameOf(HWND hwnd)
{
    std::wstring read;
    IAccessible* acc = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&acc))) || !acc)
        return read;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (SUCCEEDED(acc->get_accName(self, &name)) && name) {
        read = name;
        SysFreeString(name);
    }
    acc->Release();
    return read;
}

} // namespace

TEST(Win32Accessibility, WindowsCarryTheProgramsNames)
{
    TForm form(nullptr);
    auto* slider = new TTrackBar(&form);
    slider->SetParent(&form);
    slider->AccessibleName = "Zrychlení a";
    slider->AccessibleText = [slider] { return std::to_string(slider->Position()) + " km/h²"; };
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetCaption("Pokračovat");
    // (Under Wine only with an X display: tests/windows/with_display.sh.)
    ASSERT_NE(slider->Handle(), nullptr);
    ASSERT_NE(button->Handle(), nullptr);
    EXPECT_EQ(NameOf(slider->Handle()), L"") << "no name before the form is described";

    DescribeForScreenReaders(&form);
    EXPECT_EQ(NameOf(slider->Handle()), L"Zrychlen\u00ed a");
    EXPECT_EQ(NameOf(button->Handle()), L"Pokra\u010dovat") << "a button is read by its caption";
    // A value change describes the slider again: its name stays.
    slider->SetPosition(3);
    EXPECT_EQ(NameOf(slider->Handle()), L"Zrychlen\u00ed a");
}
