// What the backends share whose forms are all parts of one window (the
// page; the Windows backdrop and its child windows): the browser's and
// Windows'. No window manager activates their forms or keeps the focus in
// them, so the layer does; a screen reader is shown what the backend
// writes down for it (the page's attributes, the windows' texts and
// annotations) instead of asking for it; and the application object is
// made by the entry and kept to the program's end. For those backends'
// code and the tests that build it.
#pragma once

#include "platform/Application.h"

// The application object's state: its windowing system started, and the
// quit message taken.
struct TApplication::Native {
    bool initialized = false;
    bool terminated = false;
};

namespace platform {

// TForm::Show: visible, in front, activated, and its first control focused
// when it is then the active form.
void ShowInOneWindow(TForm& form);

// TForm::Active: visible, and not a surround with another visible form in
// front of it.
bool ActiveInOneWindow(const TForm& form);

// Runs the form's OnActivate, unless its activation is running already
// (a handler that shows the form again); a handler that shows another form
// activates that one. Whether it ran.
bool ActivateOnce(TForm& form);

// Focuses the first of the form's windowed controls in tab order that is
// visible and enabled.
void FocusFirstControl(TForm& form);

// Describes each control `owner` owns: the application does it for each form
// once it is complete, as the program names its controls in the form's
// constructor, after they were made.
void DescribeOwnedControls(TComponent* owner, void (*describe)(TControl*));

} // namespace platform
