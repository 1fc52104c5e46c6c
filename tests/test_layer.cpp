// The component layer: loading forms, ownership, labels, painting order,
// the persistent canvas and the timer.
#include "support/Testing.h"
#include "platform/qt/Native.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A small form whose description comes from the test.
class TfrmProbe : public TForm {
public:
    // These start as null before the constructor's body runs, and the reader called there fills in
    // those the description mentions. A test may use only the controls its own body declares.
    TImage* imgA = nullptr;
    TImage* imgB = nullptr;
    TLabel* lblA = nullptr;
    TButton* btnA = nullptr;
    TTrackBar* trbA = nullptr;
    int changes = 0;
    // No test stores -1 as a position, so this value means that no change was seen.
    int positionSeen = -1;
    // Runs while the form is still loading, so it relies on the reader having set trbA before it
    // applies the properties that follow OnChange.
    void trbAChange(TObject*) { ++changes; positionSeen = trbA->Position(); }
    void btnAClick(TObject*) { ++changes; }

    TfrmProbe(TComponent* owner, std::string_view text) : TForm(owner)
    {
        // "TPROBE" is the name that error messages begin with, and "TfrmProbe" is the class the
        // root object must have. A control or handler missing from these bindings is refused when
        // the text names it.
        ReadFormText(this, text, "TPROBE", FormBindings("TfrmProbe")
            .Field("imgA", imgA).Field("imgB", imgB).Field("lblA", lblA).Field("btnA", btnA).Field("trbA", trbA)
            .Handler("trbAChange", this, &TfrmProbe::trbAChange).Handler("btnAClick", this, &TfrmProbe::btnAClick));
    }
};

std::unique_ptr<TfrmProbe> Probe(std::string_view body)
{
    const String text = "object frmProbe: TfrmProbe\n  ClientWidth = 200\n  ClientHeight = 100\n  Color = clWhite\n" + String(body) + "end\n";
    return std::make_unique<TfrmProbe>(nullptr, text);
}

} // namespace

TEST(FormLoader, AppliesStoredPropertiesInTheirStoredOrder)
{
    // An event stored before a property sees that property's change; one
    // stored after it does not.
    auto before = Probe("  object trbA: TTrackBar\n    Max = 20\n    OnChange = trbAChange\n    Position = 5\n  end\n");
    // Max is stored before the event and goes unseen; Position = 5 comes after it and is the one
    // change counted.
    EXPECT_EQ(before->changes, 1);
    EXPECT_EQ(before->positionSeen, 5);
    auto after = Probe("  object trbA: TTrackBar\n    Max = 20\n    Position = 5\n    OnChange = trbAChange\n  end\n");
    EXPECT_EQ(after->changes, 0);
    EXPECT_EQ(after->trbA->Position(), 5);

    // AutoSize stored before the picture sizes the image to it; after it too,
    // but a picture loaded with AutoSize off keeps the stored size.
    auto sized = Probe("  object imgA: TImage\n    Width = 50\n    Height = 40\n    AutoSize = True\n    Picture.Resource = 'CLOSE'\n  end\n"
                       "  object imgB: TImage\n    Width = 50\n    Height = 40\n    Picture.Resource = 'CLOSE'\n  end\n");
    // The picture is 10x10: imgA gives up its stored 50x40 for it, while imgB, with no AutoSize,
    // keeps its own.
    EXPECT_EQ(sized->imgA->Width(), 10);
    EXPECT_EQ(sized->imgA->Height(), 10);
    EXPECT_EQ(sized->imgB->Width(), 50);
    EXPECT_EQ(sized->imgB->Height(), 40);
    EXPECT_EQ(sized->ClientWidth(), 200);
    EXPECT_EQ(sized->Color(), clWhite);
}

TEST(FormLoader, ErrorsNameTheDescriptionTheLineAndTheProblem)
{
    const struct { const char* body; const char* message; } cases[] = {
        {"  object lblA: TNoSuchClass\n  end\n", "TPROBE, line 5: unknown class TNoSuchClass"},
        {"  object lblA: TLabel\n    Colour = clRed\n  end\n", "TPROBE, line 6: unknown property 'Colour' of lblA"},
        {"  object btnA: TButton\n    OnClick = NoSuchHandler\n  end\n", "TPROBE, line 6: the form has no handler 'NoSuchHandler' for OnClick"},
        {"  object lblZ: TLabel\n  end\n", "TPROBE, line 5: the form has no field lblZ"},
        {"  object lblA: TButton\n  end\n", "TPROBE, line 5: the field lblA has another class"},
        {"  object imgA: TImage\n    Picture.Resource = 'NOPE'\n  end\n", "TPROBE, line 6: Picture resource NOPE not found"},
        {"  object lblA: TLabel\n    Left = 'x'\n  end\n", "TPROBE, line 6: property 'Left' needs a 32-bit integer"},
        {"  object lblA: TLabel\n    Visible = Maybe\n  end\n", "TPROBE, line 6: property 'Visible' needs True or False"},
        {"  object lblA: TLabel\n    Left = 1\n", "TPROBE, line 8: 'end' expected for object frmProbe"},
        {"  object lblA: TLabel\n    object imgA: TImage\n    end\n  end\n", "TPROBE, line 6: lblA cannot hold controls"},
    };
    for (const auto& c : cases) {
        try {
            Probe(c.body);
            // A non-fatal failure, so the remaining cases still run when one description is
            // wrongly accepted.
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message, c.message);
        }
    }
    try {
        // Built directly, because Probe writes the right class into the root line.
        TfrmProbe wrongRoot(nullptr, "object frmProbe: TfrmOther\nend\n");
        ADD_FAILURE() << "accepted another form class";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message, "TPROBE, line 1: the description is of class TfrmOther, not TfrmProbe");
    }
}

TEST(Components, OwnerDestroysNewestFirstAndForgetsComponentsDestroyedEarlier)
{
    // Static because the destructor of a local struct cannot use an ordinary local variable of the
    // function around it. That also makes it outlive a run, hence the clear below.
    static std::vector<int> order;
    struct Tracked : TComponent {
        int id;
        Tracked(TComponent* owner, int i) : TComponent(owner), id(i) {}
        ~Tracked() override { order.push_back(id); }
    };
    order.clear();
    auto* owner = new TComponent(nullptr);
    new Tracked(owner, 1);
    auto* second = new Tracked(owner, 2);
    new Tracked(owner, 3);
    // Destroying 2 by hand must take it off the owner's list, or the owner would delete it a
    // second time. The owner then destroys 3 before 1, which gives 2, 3, 1.
    delete second;
    EXPECT_EQ(owner->ComponentCount(), 2);
    delete owner;
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
}

TEST(Components, AFormGoingAwayIsNotFoundFromWhatItsWindowsDestructionSetsOff)
{
    // Deleting the window activates another, whose handler may look forms
    // up by name: it must not find the half-destroyed one.
    auto* form = new TForm(Application);
    form->Name = "probe";
    ASSERT_EQ(Application->FindComponent("probe"), form);
    bool looked = false;
    // Starts as the form itself, so the null expected at the end can only come from the lookup.
    TComponent* found = form;
    // Qt emits destroyed from the widget's own destructor, so the lookup runs in the middle of the
    // delete below. The locals captured by reference are still alive then.
    QObject::connect(WidgetOf(form), &QObject::destroyed, [&] {
        looked = true;
        found = Application->FindComponent("probe");
    });
    delete form;
    EXPECT_TRUE(looked);
    EXPECT_EQ(found, nullptr);
}

namespace {
// The reference must point at the caller's variable before the form is created, since the
// constructor reads through it to see whether that variable already holds the new form.
struct ProbeForm : TForm {
    static inline ProbeForm** reference = nullptr;
    static inline bool referenceWasSet = false;
    explicit ProbeForm(TComponent* owner) : TForm(owner) { referenceWasSet = (*reference == this); }
};
// Throws once the TForm part is complete, so that part is destroyed again while the exception
// travels on to CreateForm.
struct FailingForm : TForm {
    explicit FailingForm(TComponent* owner) : TForm(owner) { throw Exception("cannot build"); }
};
} // namespace

TEST(Application, CreateFormAssignsTheReferenceFirstAndClearsItOnFailure)
{
    ProbeForm* form = nullptr;
    ProbeForm::reference = &form;
    // The form's type comes from the pointer passed in. Code run by a constructor may already use
    // that pointer, which is why it has to be set before the constructor's body starts.
    Application->CreateForm(form);
    EXPECT_TRUE(ProbeForm::referenceWasSet);
    EXPECT_EQ(Application->MainForm(), form);

    FailingForm* failing = reinterpret_cast<FailingForm*>(&form); // any non-null value
    EXPECT_THROW(Application->CreateForm(failing), Exception);
    EXPECT_EQ(failing, nullptr);
    // A form that could not be built must not take the place of the main form.
    EXPECT_EQ(Application->MainForm(), form);
    const int owned = Application->ComponentCount();
    // Deleting the form directly has to undo both links: the application owns one component fewer
    // and has no main form left.
    delete form;
    EXPECT_EQ(Application->ComponentCount(), owned - 1);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Application, HandlerExceptionsAreShownAndTheProgramGoesOn)
{
    // The list is global, so whatever an earlier test left in it would spoil the comparison below.
    g_handlerExceptions.clear();
    auto form = Probe("  object btnA: TButton\n    OnClick = btnAClick\n  end\n");
    form->btnA->OnClick = [](TObject*) { throw Exception("handler failed"); };
    form->Show();
    QTest::mouseClick(WidgetOf(form->btnA), Qt::LeftButton);
    // An int carries no message, so it is recorded as an empty string. The second click also shows
    // that the first exception did not stop the handling of events.
    form->btnA->OnClick = [](TObject*) { throw 42; };
    QTest::mouseClick(WidgetOf(form->btnA), Qt::LeftButton);
    EXPECT_EQ(g_handlerExceptions, (std::vector<String>{"handler failed", ""}));
    g_handlerExceptions.clear();
}

TEST(Button, FocusedIsPressedByReturnEnterAndSpaceButNotByOtherKeys)
{
    auto form = Probe("  object btnA: TButton\n    OnClick = btnAClick\n  end\n");
    int clicks = 0;
    // Replaces the handler bound by the description with one that counts locally.
    form->btnA->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    WidgetOf(form->btnA)->setFocus();
    // The keypad's Enter arrives with a modifier set and must still press the button, whereas
    // Return with Shift must not. A plain test for "no modifiers" would therefore fail the second
    // case.
    const struct { Qt::Key key; Qt::KeyboardModifiers modifiers; int clicks; } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 1}, {Qt::Key_Enter, Qt::KeypadModifier, 1}, {Qt::Key_Space, Qt::NoModifier, 1},
        {Qt::Key_Return, Qt::ShiftModifier, 0}, {Qt::Key_A, Qt::NoModifier, 0},
    };
    for (const auto& c : cases) {
        // Starts each key from zero, so one case cannot hide the result of another.
        clicks = 0;
        QTest::keyClick(WidgetOf(form->btnA), c.key, c.modifiers);
        EXPECT_EQ(clicks, c.clicks) << "key " << c.key << " modifiers " << c.modifiers.toInt();
    }
}

TEST(Label, SizesItselfToItsTextAndFillsUnlessTransparent)
{
    auto form = Probe("  object lblA: TLabel\n    Left = 10\n    Top = 10\n    Width = 99\n    Height = 99\n    Caption = 'Rychlost v'\n"
                      "    Font.Height = -13\n    Font.Name = 'Arial'\n    Color = clRed\n  end\n");
    TLabel* label = form->lblA;
    const QFontMetrics metrics(ToQFont(*label->Font()));
    // The stored 99x99 gives way to the size of the text in the label's own font, measured here
    // with the same metrics.
    EXPECT_EQ(label->Width(), metrics.horizontalAdvance(QStringLiteral("Rychlost v")));
    EXPECT_EQ(label->Height(), metrics.height());
    label->SetCaption("-20 km/h");
    EXPECT_EQ(label->Width(), metrics.horizontalAdvance(QStringLiteral("-20 km/h")));
    label->SetCaption("");
    // An empty caption is measured as one space and keeps the full line height, so the label still
    // has a rectangle to fill.
    EXPECT_EQ(label->Width(), metrics.horizontalAdvance(QLatin1Char(' ')));
    EXPECT_EQ(label->Height(), metrics.height());

    form->Show();
    label->SetCaption("");
    // The label starts at (10, 10), so this pixel is one step inside it, and with no text there is
    // no glyph to cover it.
    EXPECT_EQ(Grab(WidgetOf(form.get())).pixel(11, 11), qRgb(255, 0, 0)) << "an opaque label fills its rectangle";
    label->SetTransparent(true);
    EXPECT_EQ(Grab(WidgetOf(form.get())).pixel(11, 11), qRgb(255, 255, 255)) << "a transparent one lets the form show";

    // Points follow the screen's resolution; stored pixel heights do not.
    label->Font()->SetSize(14);
    // Adding 36, half of 72, rounds to the nearest pixel. At 96 pixels per inch, (14 * 96 + 36) /
    // 72 = 1380 / 72 gives 19; at 120, 1716 / 72 gives 23. The minus sign follows the stored
    // heights, such as -13 above.
    EXPECT_EQ(label->Font()->Height(), -((14 * ScreenPixelsPerInch() + 36) / 72));
}

TEST(Painting, WindowlessControlsPaintInCreationOrderUnderWindowedOnes)
{
    auto form = Probe("  object btnA: TButton\n    Left = 0\n    Top = 0\n    Width = 60\n    Height = 30\n  end\n"
                      "  object imgA: TImage\n    Left = 0\n    Top = 0\n    Width = 100\n    Height = 50\n  end\n"
                      "  object imgB: TImage\n    Left = 50\n    Top = 0\n    Width = 100\n    Height = 50\n  end\n");
    // Each image is filled with one flat colour, so a single pixel tells which of them lies on
    // top. They share columns 50 to 99.
    for (TImage* img : {form->imgA, form->imgB}) {
        img->Canvas()->Brush.Color = img == form->imgA ? clRed : clGreen;
        img->Canvas()->FillRect(Rect(0, 0, 100, 50));
    }
    form->Show();
    const QImage shot = Grab(WidgetOf(form.get()));
    // Row 40 is below the button, which ends at row 29, so the button cannot affect these two
    // pixels.
    EXPECT_EQ(shot.pixel(20, 40), qRgb(255, 0, 0));  // the first image where only it lies
    EXPECT_EQ(shot.pixel(70, 40), qRgb(0, 128, 0));  // the later image over the earlier one
    EXPECT_EQ(shot.pixel(70, 10), qRgb(0, 128, 0));
    // The button, created before both images, still lies above them.
    const QImage button = Grab(WidgetOf(form->btnA));
    // The button stands at (0, 0), so the same point fits both pictures. Matching the button
    // grabbed alone, and not being red, shows that the image did not cover it.
    EXPECT_EQ(shot.pixel(30, 15), button.pixel(30, 15));
    EXPECT_NE(shot.pixel(30, 15), qRgb(255, 0, 0));
}

TEST(Canvas, KeepsWhatIsDrawnAndStartsAtTheControlsSize)
{
    auto form = Probe("  object imgA: TImage\n    Left = 20\n    Top = 10\n    Width = 40\n    Height = 30\n  end\n");
    // Asked for before the picture's graphic is read: the description stores no picture, and the
    // bitmap checked below is the one this canvas draws on.
    TCanvas* canvas = form->imgA->Canvas();
    auto* bitmap = dynamic_cast<TBitmap*>(form->imgA->Picture()->Graphic());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 40);
    EXPECT_EQ(bitmap->Height(), 30);
    EXPECT_EQ(form->imgA->Canvas(), canvas) << "the same bitmap every time";

    canvas->Pen.Color = clRed;
    canvas->Pen.Width = 2;
    canvas->MoveTo(0, 5);
    canvas->LineTo(39, 5);
    EXPECT_EQ(canvas->PenPos, TPoint(39, 5));
    // The new colour may affect only what is drawn from here on. The next line starts at the pen
    // position (39, 5) and runs down the last column.
    canvas->Pen.Color = clGreen;
    canvas->LineTo(39, 29);
    form->Show();
    QImage shot = Grab(WidgetOf(form.get()));
    // Form coordinates are the image's corner (20, 10) plus the point on the canvas.
    EXPECT_EQ(shot.pixel(20 + 10, 10 + 5), qRgb(255, 0, 0)) << "the first segment stays";
    EXPECT_EQ(shot.pixel(20 + 39, 10 + 20), qRgb(0, 128, 0));
    EXPECT_EQ(shot.pixel(20 + 10, 10 + 20), qRgb(255, 255, 255));

    // A filled even-odd polygon with a clear pen has no outline.
    canvas->Brush.Color = clBlack;
    canvas->Pen.Style = psClear;
    const TPoint tri[] = {{5, 10}, {25, 10}, {5, 28}};
    canvas->Polygon(tri);
    shot = Grab(WidgetOf(form.get()));
    // (8, 13) lies within the slanted side from (25, 10) to (5, 28), since 3/20 + 3/18 is below 1.
    // (30, 20) lies beyond it and clear of both lines, so the form's white shows there.
    EXPECT_EQ(shot.pixel(20 + 8, 10 + 13), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(20 + 30, 10 + 20), qRgb(255, 255, 255));
}

TEST(Timer, TicksAtMostSixtyFourTimesASecond)
{
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetInterval(1);
    // 1000 / 64 = 15.625, so an interval of 1 is raised to that shortest period.
    EXPECT_DOUBLE_EQ(timer.EffectivePeriodMs(), 15.625);
    int ticks = 0;
    timer.OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
    };
    QElapsedTimer clock;
    clock.start();
    timer.SetEnabled(true);
    while (clock.elapsed() < 400)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Stopped before the time is read, so the measured time covers every tick that was counted.
    timer.SetEnabled(false);
    const double elapsedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    EXPECT_GE(ticks, 1);
    // For a run of exactly 400 ms the limit is 400 / 15.625 = 25.6, cut to 25, plus one. The lower
    // bound asks for a single tick, so a slow machine still passes.
    EXPECT_LE(ticks, static_cast<int>(elapsedMs / TimerResolutionMs) + 1);
    const int stoppedAt = ticks;
    // Nearly four of the shortest periods, long enough for a timer still running to give itself
    // away.
    QTest::qWait(60);
    EXPECT_EQ(ticks, stoppedAt) << "a disabled timer does not tick";

    timer.SetInterval(100);
    // 100 is no multiple of 15.625, so the resolution acts as a lower limit and longer intervals
    // are not rounded to its steps.
    EXPECT_DOUBLE_EQ(timer.EffectivePeriodMs(), 100.0);
}
