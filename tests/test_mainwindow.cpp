// The main window as constructed from its description, and the shell
// around it: activation, focus, tab order, closing.
#include "support/MainWindowFixture.h"
#include "platform/qt/Native.h"

#include <QFontMetrics>

namespace {

// A marker and not a coordinate: the layout check replaces it with lblA's left edge plus its
// width, which depends on the font and so cannot stand in the table. No real left position may use
// this value.
constexpr int kBehindLblA = -1000; // stands right behind lblA

// One row of the layout table, looked up by the component's name. The caption is compared for
// labels and buttons alone; the other rows leave it empty.
struct Expected {
    const char* name;
    int left, top, width, height; // width/height -1: the label's text size
    bool visible;
    bool enabled;
    const char* caption;
};

// These 31 controls and the timer tmrMain are the 32 components that the axis label test counts
// before the labels. A control added to the description needs a row here and a new count there.
const Expected layout[] = {
    {"Image2", 8, 8, 326, 35, true, true, ""},
    {"Shape1", -2, 96, 804, 33, true, true, ""},
    {"imgLod", 329, 37, 143, 70, true, true, ""},
    {"imgV", 36, 184, 360, 290, true, true, ""},
    {"imgS", 428, 184, 360, 290, true, true, ""},
    {"Label1", 59, 488, -1, -1, true, true, "Rychlost v"},
    {"Label2", 272, 488, -1, -1, true, true, "Zrychlení a"},
    {"Label4", 123, 495, -1, -1, true, true, "0"},
    {"lblV", 70, 512, -1, -1, true, true, "0 km/h"},
    {"lblA", 282, 512, -1, -1, true, true, "0 km/h"},
    {"lblAindex", kBehindLblA, 512, -1, -1, true, true, "2"},
    {"Image1", 776, 19, 10, 10, true, true, ""},
    {"Label5", 440, 488, -1, -1, true, true, "Okamžitá rychlost v"},
    {"lblVakt", 464, 520, -1, -1, false, true, "?? km/h"},
    {"Label6", 46, 185, -1, -1, true, true, "v [km/h]"},
    {"Label7", 439, 185, -1, -1, true, true, "s [km]"},
    {"Label8", 374, 338, -1, -1, true, true, "t [h]"},
    {"Label9", 766, 338, -1, -1, true, true, "t [h]"},
    {"imgHoverOff", 512, 40, 32, 32, false, true, ""},
    {"imgHoverOn", 512, 8, 32, 32, false, true, ""},
    {"Label10", 672, 3, -1, -1, true, true, "Rychlost animace"},
    {"imgPaint", 0, 128, 800, 49, true, true, ""},
    {"lblSV", 360, 131, -1, -1, false, true, "v"},
    {"lblSA", 360, 151, -1, -1, false, true, "a"},
    {"trbV", 16, 536, 150, 45, true, true, ""},
    {"trbA", 232, 536, 150, 45, true, true, ""},
    {"btnStart", 672, 496, 112, 25, true, true, "Start"},
    {"imgHover", 624, 9, 30, 30, true, true, ""},
    {"btnPauza", 672, 532, 112, 25, true, false, "Pauza"},
    {"btnReset", 672, 568, 112, 25, true, true, "Znovu"},
    {"trbRychlost", 664, 19, 105, 33, true, true, ""},
};

} // namespace

TEST_F(MainWindowTest, EveryControlStandsWhereTheDescriptionPutsIt)
{
    EXPECT_EQ(f->ClientWidth(), 800);
    EXPECT_EQ(f->ClientHeight(), 600);
    EXPECT_EQ(f->Color(), RGB(247, 247, 239));
    EXPECT_EQ(f->BorderStyle(), bsNone);
    // Construction alone must not show the window; that is left to the backdrop.
    EXPECT_FALSE(f->Visible());
    for (const Expected& e : layout) {
        // Adds the control's name to any failure in this round, which would otherwise give bare
        // numbers.
        SCOPED_TRACE(e.name);
        auto* c = dynamic_cast<TControl*>(f->FindComponent(e.name));
        // Stops the test here, since the lines below use the pointer.
        ASSERT_NE(c, nullptr);
        // Measured with the control's own font and its actual caption, so the expected size holds
        // on whatever font the machine supplies.
        const QFontMetrics metrics(ToQFont(*c->Font()));
        const QString text = QString::fromStdString(c->Caption());
        EXPECT_EQ(c->Left(), e.left != kBehindLblA ? e.left : f->lblA->Left() + f->lblA->Width());
        EXPECT_EQ(c->Top(), e.top);
        EXPECT_EQ(c->Width(), e.width >= 0 ? e.width : metrics.horizontalAdvance(text));
        EXPECT_EQ(c->Height(), e.height >= 0 ? e.height : metrics.height());
        EXPECT_EQ(c->Visible(), e.visible);
        EXPECT_EQ(c->Enabled(), e.enabled);
        if (dynamic_cast<TLabel*>(c) || dynamic_cast<TButton*>(c)) {
            EXPECT_EQ(c->Caption(), e.caption);
        }
    }
    EXPECT_EQ(f->Label4->Left(), 123);
    EXPECT_EQ(f->lblVakt->Font()->Height(), -19);
    EXPECT_TRUE(f->Label1->Font()->Style().Bold);
    EXPECT_TRUE(f->Label6->Transparent());
    EXPECT_FALSE(f->Label8->Transparent());
    EXPECT_FALSE(f->tmrMain->Enabled());
    EXPECT_EQ(f->tmrMain->Interval(), 1u);
    // The columns follow the field names: trbRychlost runs from 0 to 2, starts at 1 and moves by 1
    // for a page. The line size is 1 for all three and is checked apart.
    const struct { TTrackBar* t; int min, max, pos, freq, page; } sliders[] = {
        {f->trbV, -20, 20, 0, 2, 2}, {f->trbA, -20, 20, 0, 2, 2}, {f->trbRychlost, 0, 2, 1, 1, 1}};
    for (const auto& s : sliders) {
        EXPECT_EQ(s.t->Min(), s.min);
        EXPECT_EQ(s.t->Max(), s.max);
        EXPECT_EQ(s.t->Position(), s.pos);
        EXPECT_EQ(s.t->Frequency(), s.freq);
        EXPECT_EQ(s.t->PageSize(), s.page);
        EXPECT_EQ(s.t->LineSize(), 1);
    }
    EXPECT_EQ(f->imgHover->Picture()->Width(), 32) << "the stored picture is loaded, cut to 30×30";
}

TEST_F(MainWindowTest, AxisLabelsExistBeforeCreationEndsAndFollowTheWindow)
{
    // FormCreate has already given them their numbers and places.
    for (int i = 0; i < 20; i++) {
        TLabel* label = f->axisLabels[i];
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Owner(), f);
        EXPECT_EQ(label->Parent(), f);
        EXPECT_TRUE(label->Transparent());
        EXPECT_EQ(label->Font()->Name(), "Arial");
        EXPECT_EQ(label->Font()->Height(), -19);
        EXPECT_FALSE(label->Caption().empty());
        // The last label of each group of ten, 9 and 19, is hidden although it has a caption.
        EXPECT_EQ(label->Visible(), i != 9 && i != 19);
    }
    // Created after the description's controls, so they paint over them.
    EXPECT_EQ(f->ComponentCount(), 32 + 20);
    // Numbering starts at 0, so index 32 is the first component after the description's own. The
    // last label is also the last child control, and so the last to be painted.
    EXPECT_EQ(f->Components(32), f->axisLabels[0]);
    EXPECT_EQ(f->Controls().back(), f->axisLabels[19]);
}

TEST_F(MainWindowTest, ShowingTheBackdropBringsTheMainWindowInFrontWithTheFocusOnTheSlider)
{
    ShowLikeTheProgram();
    EXPECT_TRUE(frmBack->Visible());
    EXPECT_TRUE(f->Visible());
    EXPECT_TRUE(f->Active());
    EXPECT_TRUE(f->trbV->Focused());
    EXPECT_EQ(frmBack->WindowState(), wsMaximized);
    const QRect screen = WidgetOf(frmBack)->screen()->geometry();
    EXPECT_EQ(WidgetOf(frmBack)->geometry(), screen);
    // The program's one window: the main window is inside the backdrop,
    // centred in it.
    int windows = 0;
    // Qt's list also contains hidden top-level widgets, so the visible ones are counted.
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += w->isVisible();
    EXPECT_EQ(windows, 1);
    // window() returns the outermost ancestor, so this holds only if the main window really sits
    // inside the backdrop.
    EXPECT_EQ(WidgetOf(f)->window(), WidgetOf(frmBack));
    // Relative to the backdrop: on a 1920x1080 screen the corner would be (560, 240). The check
    // after it adds the screen's own origin, which matters where the screen does not start at (0,
    // 0).
    EXPECT_EQ(WidgetOf(f)->geometry(), QRect((screen.width() - 800) / 2, (screen.height() - 600) / 2, 800, 600));
    EXPECT_EQ(WidgetOf(f)->mapToGlobal(QPoint(0, 0)),
              screen.topLeft() + QPoint((screen.width() - 800) / 2, (screen.height() - 600) / 2));

    // Activating the backdrop again hands the activation straight back.
    WidgetOf(frmBack)->activateWindow();
    // Activation arrives as an event, so it has to be delivered before the focus is looked at.
    Pump();
    EXPECT_TRUE(f->Active());
    EXPECT_TRUE(f->trbV->Focused());
    // A click on the black leaves the focus where it was.
    QTest::mouseClick(WidgetOf(frmBack), Qt::LeftButton, {}, QPoint(2, 2));
    Pump();
    EXPECT_TRUE(f->trbV->Focused());
}

TEST_F(MainWindowTest, TheWindowManagersCloseAndAltF4CloseTheMainWindow)
{
    // The one window's close (the window manager's, or Alt+F4 where the
    // window manager binds none) is the main window's closing.
    for (const bool altF4 : {false, true}) {
        SCOPED_TRACE(altF4 ? "Alt+F4" : "close");
        // Both rounds share one fixture, so the flag from the first would make the second pass by
        // itself.
        appClosing = 0;
        ShowLikeTheProgram();
        frmBack->FormActivate(frmBack); // brings back a main window closed before
        Pump();
        ASSERT_TRUE(f->Visible());
        // The key is sent to the focused widget below, so the test must not go on without one.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        if (altF4)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier);
        else
            WidgetOf(frmBack)->close();
        Pump();
        EXPECT_EQ(appClosing, 1);
        EXPECT_FALSE(f->Visible());
        // The close request went to the backdrop but must end at the main window, so the backdrop
        // itself stays.
        EXPECT_TRUE(frmBack->Visible());
    }
}

TEST_F(MainWindowTest, TabCyclesThroughTheWindowedControlsButNeverTheSpeaker)
{
    ShowLikeTheProgram();
    // Sends Tab to whatever has the focus, then searches the form's components for the one that
    // now has it. If the focus went to something outside the form, no name is added and the list
    // comes out too short.
    auto cycle = [&](int steps) {
        std::vector<String> seen;
        for (int i = 0; i < steps; i++) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            for (int c = 0; c < f->ComponentCount(); c++)
                if (auto* w = dynamic_cast<TWinControl*>(f->Components(c)); w && w->Focused())
                    seen.push_back(w->Name);
        }
        return seen;
    };
    // Showing the window put the focus on trbV, so five steps lead round the whole circle and
    // back. btnPauza starts disabled and is passed over; once enabled, it takes its place after
    // btnStart and the circle needs six.
    EXPECT_EQ(cycle(5), (std::vector<String>{"trbA", "btnStart", "btnReset", "trbRychlost", "trbV"}));
    f->btnPauza->SetEnabled(true);
    EXPECT_EQ(cycle(6), (std::vector<String>{"trbA", "btnStart", "btnPauza", "btnReset", "trbRychlost", "trbV"}));
}

TEST_F(MainWindowTest, ClosingSetsTheFlagHidesTheWindowAndAsksToQuit)
{
    ShowLikeTheProgram();
    f->Close();
    EXPECT_EQ(appClosing, 1);
    EXPECT_FALSE(f->Visible());
    // The backdrop's activation now leaves the main window hidden.
    WidgetOf(frmBack)->activateWindow();
    Pump();
    EXPECT_FALSE(f->Visible());
}

TEST_F(MainWindowTest, TheBackdropLeavesAMainWindowThatIsGoneAlone)
{
    ShowLikeTheProgram();
    delete frmMain;
    // Destruction clears the global pointer, which is how other code can tell that the form is
    // gone.
    EXPECT_EQ(frmMain, nullptr);
    frmBack->FormActivate(frmBack); // as an activation during the exit would
    EXPECT_TRUE(g_handlerExceptions.empty());
}

TEST_F(MainWindowTest, TheCloseIconEndsTheProgramAndLeavesTheWindowShown)
{
    ShowLikeTheProgram();
    // Image1 covers 776 to 785 across and 19 to 28 down, so (780, 23) hits it. It has no window of
    // its own, so the click goes to the form's widget.
    QTest::mouseClick(WidgetOf(f), Qt::LeftButton, {}, QPoint(780, 23));
    EXPECT_EQ(appClosing, 1);
    // Unlike Close, the icon sets the flag without hiding the window.
    EXPECT_TRUE(f->Visible());
    // A click beside it is not a click on it.
    appClosing = 0;
    // x = 770 is six pixels left of the icon and just past the slider trbRychlost, whose last
    // column is 768.
    QTest::mouseClick(WidgetOf(f), Qt::LeftButton, {}, QPoint(770, 23));
    EXPECT_EQ(appClosing, 0);
}

TEST_F(MainWindowTest, ResolutionChangesOnlyPointSizesAndTheBoat)
{
    // Run at 96 and, with the screen at 120 pixels per inch, once more.
    const int ppi = ScreenPixelsPerInch();
    ASSERT_TRUE(ppi == 96 || ppi == 120) << ppi;
    const bool high = ppi == 120;
    EXPECT_EQ(f->imgLod->Width(), high ? 178 : 143);
    EXPECT_EQ(f->imgLod->Height(), high ? 87 : 70);
    // The boat stays centred on the 800-pixel window at either width: 400 - 143 / 2 = 329, and 400
    // - 178 / 2 = 311.
    EXPECT_EQ(f->imgLod->Left(), 400 - f->imgLod->Width() / 2);
    // These are the heights that 14 points give at the two resolutions, 19 and 23 pixels.
    EXPECT_EQ(f->axisLabels[0]->Font()->Height(), high ? -23 : -19);
    EXPECT_EQ(f->ClientWidth(), 800);
    // Heights stored in pixels stay the same at both resolutions, as do the window and the chart
    // image.
    EXPECT_EQ(f->lblVakt->Font()->Height(), -19);
    EXPECT_EQ(f->Label1->Font()->Height(), -13);
    EXPECT_EQ(f->imgV->Width(), 360);
}
