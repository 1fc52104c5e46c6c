// The forms of the backends whose forms are all parts of one window (the
// browser's and Windows'): no window manager activates them or puts the
// focus in them, the layer does (platform/OneWindow.h).
#include "platform/OneWindow.h"
#include "platform/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

TButton* ButtonOn(TForm* form)
{
    auto* button = new TButton(form);
    button->SetParent(form);
    return button;
}

TForm* Surround(TComponent* owner)
{
    auto* form = new TForm(owner);
    form->SetBorderStyle(bsNone);
    form->SetWindowState(wsMaximized);
    return form;
}

} // namespace

TEST(OneWindowForms, ShowFocusesTheFirstControlInTabOrderThatTakesTheFocus)
{
    TComponent owner(nullptr);
    auto* form = new TForm(&owner);
    auto* last = ButtonOn(form);
    auto* disabled = ButtonOn(form);
    auto* hidden = ButtonOn(form);
    auto* ready = ButtonOn(form);
    last->SetTabOrder(3);
    disabled->SetEnabled(false);
    hidden->SetVisible(false);
    int activations = 0;
    form->OnActivate = [&](TObject*) { ++activations; };
    form->Show();
    EXPECT_GE(activations, 1);
    EXPECT_TRUE(form->Active());
    EXPECT_TRUE(ready->Focused());
    EXPECT_FALSE(last->Focused());
    form->Hide();
    EXPECT_FALSE(form->Active()) << "a hidden form";
}

// The program's backdrop shows the main window whenever it is activated;
// the main window then has the focus and the activity, whatever its own
// handler does.
TEST(OneWindowForms, ASurroundHandsTheActivationToTheFormItShows)
{
    TComponent owner(nullptr);
    TForm* back = Surround(&owner);
    TButton* backButton = ButtonOn(back);
    auto* main = new TForm(&owner);
    TButton* mainButton = ButtonOn(main);
    int mainActivations = 0;
    bool backActivatedAgain = true, mainActivatedAgain = true;
    back->OnActivate = [&](TObject*) { main->Show(); };
    main->OnActivate = [&](TObject*) {
        ++mainActivations;
        // Inside their own activations neither is activated again.
        backActivatedAgain = platform::ActivateOnce(*back);
        mainActivatedAgain = platform::ActivateOnce(*main);
    };
    back->Show();
    EXPECT_GE(mainActivations, 1);
    EXPECT_FALSE(backActivatedAgain);
    EXPECT_FALSE(mainActivatedAgain);
    EXPECT_TRUE(main->Active());
    EXPECT_FALSE(back->Active()) << "a surround behind a visible form";
    EXPECT_TRUE(mainButton->Focused());
    EXPECT_FALSE(backButton->Focused());
    // Outside them, each is activated again.
    EXPECT_TRUE(platform::ActivateOnce(*main));
    main->Hide();
    EXPECT_TRUE(back->Active()) << "the surround, alone";
}
