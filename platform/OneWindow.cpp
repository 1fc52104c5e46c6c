// The forms and the screen readers' descriptions of the backends whose
// forms are parts of one window (platform/OneWindow.h).
#include "platform/OneWindow.h"

#include <algorithm>
#include <vector>

void platform::ShowInOneWindow(TForm& form)
{
    form.SetVisible(true);
    form.BringToFront();
    if (ActivateOnce(form) && form.Active())
        FocusFirstControl(form);
}

bool platform::ActiveInOneWindow(const TForm& form)
{
    if (!form.Visible())
        return false;
    // A surround hands the activity on to any visible form in front of it.
    if (form.IsSurround()) {
        if (const TComponent* owner = form.Owner())
            for (int i = 0; i < owner->ComponentCount(); ++i)
                if (auto* f = dynamic_cast<TForm*>(owner->Components(i)); f && f != &form && f->Visible())
                    return false;
    }
    return true;
}

bool platform::ActivateOnce(TForm& form)
{
    // The forms whose OnActivate is running, innermost last.
    static std::vector<const TForm*> activating;
    if (std::find(activating.begin(), activating.end(), &form) != activating.end())
        return false;
    activating.push_back(&form);
    DoNotify(form.OnActivate, &form);
    activating.erase(std::find(activating.begin(), activating.end(), &form));
    return true;
}

void platform::FocusFirstControl(TForm& form)
{
    for (TWinControl* w : form.TabList())
        if (w->Visible() && w->Enabled()) {
            w->SetFocus();
            return;
        }
}

void platform::DescribeOwnedControls(TComponent* owner, void (*describe)(TControl*))
{
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(owner->Components(i)))
            describe(c);
}
