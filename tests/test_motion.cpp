// The motion: runs and their ends, the strip's arrows, the graphs, and the
// run states, driven through the window's own controls.
#include "support/MainWindowFixture.h"
#include "support/WorkedRuns.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>

#include <cstdlib>
#include <random>

namespace {

// Drives the program's window through its sliders, buttons and timer steps, and checks what a run
// leaves in its fields, labels and pictures. Most tests go through Start, which sets the three
// sliders and clicks the button, then step the run by hand with Tick until it is paused, reset or
// ends. ExpectState holds the table of what is enabled in each run state, and the random test
// repeats most of that table inline. Strip and Panel return references to the live pictures, so a
// test that compares before and after has to keep a copy. Expected arrows are drawn separately by
// ExpectedArrow and compared as whole images.
class Motion : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ShowLikeTheProgram();
    }
    // Sets a slider as the user would leave it.
    static void Slide(TTrackBar* t, int position) { t->SetPosition(position); }
    // Call this only when no run is on: btnStart is disabled while running or paused, and the
    // click would then start nothing. That is why tests that start several runs click btnReset in
    // between or let the run end first.
    void Start(int v0, int a, int speed)
    {
        Slide(f->trbV, v0);
        Slide(f->trbA, a);
        Slide(f->trbRychlost, speed);
        Click(f->btnStart);
    }
    const QImage& Strip() const { return ImageOf(*dynamic_cast<TBitmap*>(f->imgPaint->Picture()->Graphic())); }
    const QImage& Panel(TImage* i) const { return ImageOf(*dynamic_cast<TBitmap*>(i->Picture()->Graphic())); }

    enum State { Idle, Running, Paused };
    // The three states differ in two facts: the timer is enabled only while Running, and the
    // initial values and btnStart answer only while Idle. Reset, the speed slider and the hover
    // image must stay enabled throughout.
    void ExpectState(State s)
    {
        const bool idle = s == Idle;
        EXPECT_EQ(f->tmrMain->Enabled(), s == Running);
        EXPECT_EQ(f->trbV->Enabled(), idle);
        EXPECT_EQ(f->trbA->Enabled(), idle);
        EXPECT_EQ(f->btnStart->Enabled(), idle);
        EXPECT_EQ(f->btnPauza->Enabled(), !idle);
        // The caption is checked only while the button can be used. In Idle it may still read
        // "Pokračovat", as a reset from a pause leaves it until the next start.
        if (s == Running) { EXPECT_EQ(f->btnPauza->Caption(), "Pauza"); }
        if (s == Paused) { EXPECT_EQ(f->btnPauza->Caption(), "Pokračovat"); }
        if (!idle) { EXPECT_TRUE(f->lblVakt->Visible()); }
        EXPECT_TRUE(f->btnReset->Enabled());
        EXPECT_TRUE(f->trbRychlost->Enabled());
        EXPECT_TRUE(f->imgHover->Enabled());
    }
};

const QRgb windowColour = qRgb(247, 247, 239);

// What an arrow with the given head corners looks like on a fresh strip.
QImage ExpectedArrow(TPoint from, TPoint to, std::span<const TPoint> head, TColor colour)
{
    QImage image(800, 49, QImage::Format_RGB32);
    image.fill(windowColour);
    TCanvas c;
    SetImage(c, &image);
    c.Pen.Color = colour;
    c.Pen.Width = 2;
    c.MoveTo(from.x, from.y);
    c.LineTo(to.x, to.y);
    // An empty head stands for an arrow without length. Otherwise the head is filled after the
    // line is drawn, so it covers the line's end, and the clear pen keeps an outline from widening
    // it.
    if (head.size()) {
        c.Pen.Style = psClear;
        c.Brush.Color = clBlack;
        c.Polygon(head);
    }
    return image;
}

} // namespace

TEST_F(Motion, WorkedRunsEndOnTheirStepAtTheirTimeAndPlace)
{
    for (const WorkedRun& r : kWorkedRuns) {
        SCOPED_TRACE(testing::Message() << "v0 " << r.v0 << " a " << r.a << " speed " << r.speed);
        Start(r.v0, r.a, r.speed);
        ExpectState(Running);
        int step = 0;
        double t = 0;
        int leftBefore = 0;
        int maxLeft = -1000;
        // The cap turns a run that never ends into a failed step count instead of a hanging test.
        while (f->tmrMain->Enabled() && step < 100000) {
            leftBefore = f->imgLod->Left();
            // The time is read before the tick because a step shows the state at the old time and
            // only then adds dt. The velocity on show at the end therefore belongs to t, while
            // f->elapsed is already one dt further.
            t = f->elapsed;
            Tick();
            ++step;
            maxLeft = std::max(maxLeft, f->imgLod->Left());
        }
        EXPECT_EQ(step, r.steps);
        EXPECT_EQ(t, r.t);
        EXPECT_EQ(f->imgLod->Left(), r.left);
        // A zero in the table means that the row gives no position for the step before the end.
        if (r.leftBefore) {
            EXPECT_EQ(leftBefore, r.leftBefore) << "the edge is strict: the step before goes on";
        }
        // With v0 20 the velocity reaches zero after 2 h, at 20·2 − 10·2²/2 = 20 km. The steps are
        // discrete, so the largest Left is compared and not the one at the end.
        if (r.a == -10) {
            EXPECT_EQ(maxLeft, 528) << "the boat turns just short of 20 km";
        }
        // The sum is formed in long double and rounded to double once per step. Exact equality
        // holds only if the test adds in the same way.
        EXPECT_EQ(f->elapsed, static_cast<double>(static_cast<long double>(f->dt) + t));
        ExpectState(Idle);
        EXPECT_TRUE(f->lblVakt->Visible()) << "the final velocity stays on show";
        const double v = static_cast<double>(static_cast<long double>(r.a) * t + r.v0);
        EXPECT_EQ(f->lblVakt->Caption(), Format("%1.0f km/h", v));
        Click(f->btnReset);
    }
    Start(20, 0, 2);
    while (f->tmrMain->Enabled())
        Tick();
    // The total is 237 steps of the float nearest to 0.1, which is slightly more than 0.1; hence
    // the digits after 23.7.
    EXPECT_EQ(f->elapsed, 23.70000035315752);
}

TEST_F(Motion, VelocityLabelRoundsHalvesAwayFromZero)
{
    Start(0, -1, 2);
    EXPECT_EQ(f->scaleSet, 2);
    // Step n shows the velocity at n − 1 times dt. Step 5 has t about 0.4 and shows 0; step 6 has
    // t about 0.50000001, so v is just past −0.5 and shows −1. The zero must appear without a
    // minus sign.
    for (int step = 1; step <= 6; step++) {
        Tick();
        EXPECT_EQ(f->lblVakt->Caption(), step < 6 ? "0 km/h" : "-1 km/h") << "step " << step;
    }
}

TEST_F(Motion, NoMotionNeverEndsAndDrawsNoArrows)
{
    Start(0, 0, 2);
    // 500 steps of 0.1 h make about 50 h. At 7 px per hour from x = 5, the traces pass the probed
    // x = 200 after about 28 h.
    for (int i = 0; i < 500; i++)
        Tick();
    ExpectState(Running);
    EXPECT_EQ(f->imgLod->Left(), 329);
    EXPECT_EQ(f->lblVakt->Caption(), "0 km/h");
    EXPECT_FALSE(f->lblSV->Visible());
    EXPECT_FALSE(f->lblSA->Visible());
    const QImage& strip = Strip();
    for (int y = 0; y < strip.height(); y++)
        for (int x = 0; x < strip.width(); x++)
            ASSERT_EQ(strip.pixel(x, y), windowColour) << x << "," << y;
    // Both traces run along their time axes.
    EXPECT_EQ(Panel(f->imgV).pixel(200, 145), qRgb(255, 0, 0));
    EXPECT_EQ(Panel(f->imgS).pixel(200, 145), qRgb(255, 0, 0));
}

TEST_F(Motion, ArrowHeadsPointAlongTheirArrow)
{
    // Offsets of the three corners from the end point, per direction.
    const struct { TPoint d; std::initializer_list<TPoint> head; } rows[] = {
        {{30, 0}, {{8, 0}, {-3, 6}, {-4, -6}}},
        {{-30, 0}, {{-8, 0}, {3, -6}, {4, 6}}},
        {{0, 20}, {{0, 8}, {-6, -3}, {6, -4}}},
        {{0, -20}, {{0, -8}, {6, 3}, {-6, 3}}},
    };
    // The corners are the whole parts of 8·(cos, sin) of the direction and of it turned by 120°
    // and 240°. Both turned corners of the arrow to the right should have x = −4, but one cosine
    // comes out a hair short and is cut to −3. The uneven offsets are therefore intended and must
    // not be made symmetrical.
    for (const auto& row : rows) {
        const TPoint from(400, 24);
        const TPoint to(from.x + row.d.x, from.y + row.d.y);
        std::vector<TPoint> corners;
        for (TPoint o : row.head)
            corners.emplace_back(to.x + o.x, to.y + o.y);
        QImage image(800, 49, QImage::Format_RGB32);
        image.fill(windowColour);
        TCanvas canvas;
        SetImage(canvas, &image);
        canvas.Pen.Color = clRed;
        f->DrawArrow(&canvas, from, to);
        const QImage expected = ExpectedArrow(from, to, corners, clRed);
        EXPECT_EQ(image, expected) << "direction " << row.d.x << "," << row.d.y;
        // The head needs a clear pen, so DrawArrow has to put the solid style back, or the next
        // line drawn on this canvas would not show.
        EXPECT_EQ(canvas.Pen.Style, psSolid);
        EXPECT_EQ(canvas.Pen.Width, 2);
        EXPECT_EQ(canvas.Brush.Color, clBlack);
        EXPECT_EQ(canvas.PenPos, to);
    }
    // No length, no head, and the pen and brush stay as they were.
    QImage image(20, 20, QImage::Format_RGB32);
    TCanvas canvas;
    SetImage(canvas, &image);
    canvas.Brush.Color = clGreen;
    f->DrawArrow(&canvas, TPoint(5, 5), TPoint(5, 5));
    // Drawing a head would have left the brush black, so green shows that the head was skipped.
    EXPECT_EQ(canvas.Brush.Color, clGreen);
    EXPECT_EQ(canvas.Pen.Style, psSolid);
}

TEST_F(Motion, TheStripShowsBothArrowsFromTheBoatsCentre)
{
    struct Case { double v; double a; int xe; std::initializer_list<TPoint> head; bool letterLeft; };
    const Case cases[] = {
        {10, 0, 500, {{508, 10}, {497, 16}, {496, 4}}, true},
        {-10, 0, 300, {{292, 10}, {303, 4}, {304, 16}}, false},
        {0.05, 0, 400, {}, true},
        {-0.05, 0, 399, {{391, 10}, {402, 4}, {403, 16}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        // The fields are set directly because the sliders hold whole numbers and cannot give 0.05.
        // With elapsed at 0 the tick shows exactly vStart.
        f->vStart = c.v;
        f->accel = c.a;
        f->elapsed = 0;
        f->scaleSet = 0;
        Tick();
        EXPECT_TRUE(f->lblSV->Visible());
        EXPECT_FALSE(f->lblSA->Visible());
        // The letter stands 3 px from the centre at 400, on the side away from the arrow. The sign
        // of v decides the side, not the drawn length: 0.05 still puts it on the left though its
        // arrow has no length.
        EXPECT_EQ(f->lblSV->Left(), c.letterLeft ? 397 - f->lblSV->Width() : 403);
        // At 10 px per km/h, 0.05 ends at 400.5 and is cut to 400, which gives no length, while
        // −0.05 ends at 399.5 and is cut to 399, which is one pixel long and gets a full head.
        if (c.xe != 400)
            EXPECT_EQ(Strip(), ExpectedArrow({400, 10}, {c.xe, 10}, std::vector<TPoint>(c.head), clRed));
        else
            for (int x = 380; x < 420; x++)
                EXPECT_NE(Strip().pixel(x, 10), qRgb(0, 0, 0)) << "no head on an arrow without length";
    }

    // v > 0 with a < 0: both start at the same x and point apart.
    Start(20, -10, 1);
    Tick();
    // The first tick shows t = 0, so v is still 20 and the red arrow ends at 400 + 200 = 600; a =
    // −10 puts the green end at 300.
    EXPECT_EQ(f->scaleSet, 0);
    const QImage& strip = Strip();
    EXPECT_EQ(strip.pixel(500, 10), qRgb(255, 0, 0));   // red line to the right
    EXPECT_EQ(strip.pixel(350, 30), qRgb(0, 128, 0));   // green line to the left
    EXPECT_EQ(strip.pixel(605, 10), qRgb(0, 0, 0));     // black head at 600
    EXPECT_EQ(strip.pixel(295, 30), qRgb(0, 0, 0));     // black head at 300
    EXPECT_EQ(strip.pixel(350, 10), windowColour);
    EXPECT_EQ(strip.pixel(500, 30), windowColour);
    EXPECT_EQ(strip.pixel(400, 45), windowColour);
    EXPECT_EQ(f->lblSV->Left(), 397 - f->lblSV->Width());
    EXPECT_EQ(f->lblSA->Left(), 403);
    EXPECT_TRUE(f->lblSA->Visible());
    EXPECT_EQ(f->imgPaint->Canvas()->Brush.Color, clBlack);
}

TEST_F(Motion, AxisNumbersFollowTheScaleSetAndStandBesideTheirValues)
{
    const struct { int a; int set; std::vector<const char*> texts; } sets[] = {
        {10, 0, {"-50", "-25", "0", "25", "50", "1", "2", "3", "4", "5", "-50", "-25", "0", "25", "50", "1", "2", "3", "4", "5"}},
        {-5, 1, {"-50", "-25", "0", "25", "50", "5", "10", "15", "20", "25", "-250", "-125", "0", "125", "250", "5", "10", "15", "20", "25"}},
        {0, 2, {"-50", "-25", "0", "25", "50", "10", "20", "30", "40", "50", "-500", "-250", "0", "250", "500", "10", "20", "30", "40", "50"}},
    };
    const int valueTop[] = {445, 387, 329, 270, 212};
    const int timeCentre[2][4] = {{111, 181, 251, 321}, {503, 573, 643, 713}};
    for (const auto& s : sets) {
        SCOPED_TRACE(s.a);
        Start(0, s.a, 1);
        EXPECT_EQ(f->scaleSet, s.set);
        for (int i = 0; i < 20; i++) {
            const TLabel* L = f->axisLabels[i];
            // The 20 labels come in four groups of five: values and times of the left panel, then
            // of the right. For example, i = 16 gives g = 3 and k = 1, a time label of the right
            // panel centred on 573.
            const int g = i / 5, k = i % 5, w = L->Width(), h = L->Height();
            EXPECT_EQ(L->Caption(), s.texts[i]) << i;
            if (g == 0 || g == 2) {
                EXPECT_EQ(L->Left(), (g == 0 ? 35 : 427) - w) << i;
                EXPECT_EQ(L->Top(), valueTop[k] - h / 2) << i;
            } else {
                EXPECT_EQ(L->Top(), 334) << i;
                // The fifth time label is hidden but still has a place, with its right edge where
                // the value labels end.
                EXPECT_EQ(L->Left(), k < 4 ? timeCentre[g / 2][k] - w / 2 : (g == 1 ? 35 : 427) - w) << i;
                EXPECT_EQ(L->Visible(), k != 4) << i;
            }
        }
        Click(f->btnReset);
    }
}

TEST_F(Motion, TracesStartAtTheInitialVelocityAndGrowStepByStep)
{
    const struct { int v0; int start; int first; } cases[] = {
        {0, 145, 145}, {20, 98, 98}, {-3, 152, 151}, {-6, 159, 158}, {-9, 166, 165},
        {-12, 173, 172}, {-15, 180, 179}, {-18, 187, 186}, {-20, 191, 191}, {7, 128, 128},
    };
    // Velocity takes 7/3 px per km/h, so 20 gives 145 − 46.67, cut to 98. For negative multiples
    // of 3 the product is a whole number, and the start point and the first step fall on either
    // side of it: −3 starts at 152 and steps to 151. The table keeps both values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v0);
        Start(c.v0, 0, 1);
        EXPECT_EQ(f->imgV->Canvas()->PenPos, TPoint(5, c.start));
        EXPECT_EQ(f->imgS->Canvas()->PenPos, TPoint(5, 145));
        Tick();
        EXPECT_EQ(f->imgV->Canvas()->PenPos, TPoint(5, c.first));
        EXPECT_EQ(f->imgS->Canvas()->PenPos, TPoint(5, 145));
        Click(f->btnReset);
    }
    // The trace builds up on the panel; pausing keeps it continuous.
    Start(20, 0, 2);
    for (int i = 0; i < 20; i++)
        Tick();
    // The same button pauses and resumes, so these two clicks leave the run going.
    Click(f->btnPauza);
    Click(f->btnPauza);
    for (int i = 0; i < 20; i++)
        Tick();
    // 40 steps of 0.1 h at 7 px per hour; s = 20 t km at 7/30 px per km.
    EXPECT_EQ(f->imgV->Canvas()->PenPos, TPoint(32, 98));
    // The 40th step draws t = 3.9, not 4.0: x = 5 + 27.3 is cut to 32, and y = 145 − 78·7/30 =
    // 126.8 is cut to 126.
    EXPECT_EQ(f->imgS->Canvas()->PenPos, TPoint(32, 126));
    for (int x = 6; x < 32; x++)
        ASSERT_EQ(Panel(f->imgV).pixel(x, 98), qRgb(255, 0, 0)) << x;
    EXPECT_EQ(Panel(f->imgV).pixel(100, 60), windowColour);
    EXPECT_EQ(Panel(f->imgS).pixel(5, 100), qRgb(0, 0, 0)) << "the axis";
}

TEST_F(Motion, RepaintingOnlyWhatChangedLeavesNothingStale)
{
    // What the screen shows after a run painted step by step, the sliders
    // disabled on the way, must be what a full repaint of the window shows.
    Start(20, -10, 2);
    for (int i = 0; i < 30; i++) {
        Tick();
        // Pumping after each tick lets the window paint that step's changes by themselves; one
        // pump after the loop could merge them and hide a stale area.
        Pump();
    }
    Click(f->btnPauza); // no tick of the real timer between the two pictures
    Pump();
    const auto shown = [&] {
        return ShownOnScreen();
    };
    const QImage incremental = shown();
    ASSERT_EQ(incremental.size(), QSize(800, 600));
    WidgetOf(f)->repaint();
    Pump();
    EXPECT_EQ(incremental, shown());
}

TEST_F(Motion, RunControlFollowsItsStateTable)
{
    ExpectState(Idle);
    // The expected dt values are the floats nearest to 0.01, 0.1 and 0.001, for slider positions
    // 1, 2 and 0.
    EXPECT_EQ(f->dt, 0.009999999776482582);
    Slide(f->trbA, -7);
    EXPECT_EQ(f->lblA->Caption(), "-7 km/h");
    EXPECT_EQ(f->lblAindex->Left(), f->lblA->Left() + f->lblA->Width());
    Start(3, -7, 1);
    ExpectState(Running);
    Tick();
    Tick();
    const double t = f->elapsed;
    Click(f->btnPauza);
    ExpectState(Paused);
    // The sliders and Start do not answer while a run is on.
    QTest::keyClick(WidgetOf(f->trbV), Qt::Key_Right);
    Click(f->btnStart);
    // vStart still being 3 shows that neither the key press nor the second click on Start got
    // through to the paused run.
    EXPECT_EQ(f->vStart, 3.0);
    ExpectState(Paused);
    // A new speed applies from the next step; time is not rescaled.
    Slide(f->trbRychlost, 2);
    EXPECT_EQ(f->dt, 0.10000000149011612);
    EXPECT_EQ(f->elapsed, t);
    Click(f->btnPauza);
    ExpectState(Running);
    Tick();
    EXPECT_EQ(f->elapsed, static_cast<double>(0.10000000149011612L + t));
    Slide(f->trbRychlost, 0);
    EXPECT_EQ(f->dt, 0.0010000000474974513);

    // Znovu stops at once, puts the boat back and keeps the pictures.
    const QImage stripBefore = Strip();
    Click(f->btnReset);
    ExpectState(Idle);
    EXPECT_FALSE(f->lblVakt->Visible());
    EXPECT_EQ(f->lblVakt->Caption(), "?? km/h");
    EXPECT_EQ(f->imgLod->Left(), 329);
    // stripBefore was copied before the reset, while Strip() reads the live picture, so this would
    // notice a strip that was cleared.
    EXPECT_EQ(Strip(), stripBefore);
    EXPECT_TRUE(f->lblSV->Visible());
    EXPECT_EQ(f->btnPauza->Caption(), "Pauza");

    // Start, pause, reset, start again: the new run's pause button pauses.
    Start(3, -7, 1);
    Click(f->btnPauza);
    Click(f->btnReset);
    // Reset leaves the caption of the paused run on the disabled button. It is the next Start that
    // has to bring "Pauza" back.
    EXPECT_EQ(f->btnPauza->Caption(), "Pokračovat");
    Start(3, -7, 1);
    ExpectState(Running);
    Click(f->btnPauza);
    ExpectState(Paused);
    Click(f->btnReset);

    // A run that ends by itself leaves the velocity until Znovu.
    Start(20, 20, 2);
    while (f->tmrMain->Enabled())
        Tick();
    ExpectState(Idle);
    EXPECT_TRUE(f->lblVakt->Visible());
    Click(f->btnReset);
    EXPECT_FALSE(f->lblVakt->Visible());
    EXPECT_EQ(f->lblVakt->Caption(), "?? km/h");
}

TEST_F(Motion, TheRealTimerDrivesTheSteps)
{
    Start(20, 0, 1);
    QElapsedTimer clock;
    clock.start();
    // Ten steps of the float nearest to 0.01 add up to slightly less than 0.1, so the loop needs
    // an eleventh and the lower bound of 10 has room. The 10 s limit ends the wait if the timer
    // never fires.
    while (f->elapsed < 0.1 && clock.elapsed() < 10000)
        QTest::qWait(20);
    Click(f->btnPauza);
    // The clock is read after the pause, so the measured time covers all the steps counted below.
    const double waitedMs = static_cast<double>(clock.elapsed());
    const double steps = f->elapsed / f->dt;
    EXPECT_GE(steps, 10.0);
    EXPECT_LE(steps, waitedMs / TimerResolutionMs + 2) << "never more than 64 steps a second";
    EXPECT_GT(f->imgLod->Left(), 329);
    EXPECT_EQ(f->lblVakt->Caption(), "20 km/h");
}

TEST_F(Motion, RandomUseKeepsTheStateTableAndTheClock)
{
    const char* fixed = std::getenv("KVARLET_SEED");
    // Without the variable each run takes a new seed; the trace prints it, so a failing sequence
    // can be repeated.
    const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE(testing::Message() << "replay with KVARLET_SEED=" << seed);
    std::mt19937 rng(seed);
    long double shadow = 0; // the clock as the steps since Start add it up
    bool started = false;
    // The loop stops at the first event that fails, before later events bury the cause.
    for (int event = 0; event < 20000 && !HasFailure(); event++) {
        const int what = std::uniform_int_distribution<int>(0, 99)(rng);
        // The state is noted before the event, because a click on Start changes it and only a
        // click made while idle may restart the clock.
        const bool wasIdle = f->btnStart->Enabled();
        const double v0Before = f->vStart, aBefore = f->accel;
        if (what < 3) {
            Click(f->btnStart);
            if (wasIdle) { shadow = 0; started = true; }
        } else if (what < 6) {
            Click(f->btnPauza);
        } else if (what < 8) {
            Click(f->btnReset);
        } else if (what < 14) {
            TTrackBar* t = (what % 2) ? f->trbV : f->trbA;
            // Of the values 8 to 13, odd ones go to trbV and even ones to trbA; 9 and 12 send Page
            // Down, the others Right, so each slider gets both keys.
            QTest::keyClick(WidgetOf(t), (what % 3) ? Qt::Key_Right : Qt::Key_PageDown);
            if (!wasIdle) { EXPECT_EQ(f->vStart, v0Before); EXPECT_EQ(f->accel, aBefore); }
        } else if (what < 16) {
            QTest::keyClick(WidgetOf(f->trbRychlost), (what % 2) ? Qt::Key_Right : Qt::Key_Left);
        } else if (f->tmrMain->Enabled()) {
            Tick();
            // Rounding to double after each addition copies the way the program keeps its clock; a
            // sum held in long double would drift from it.
            shadow = static_cast<double>(static_cast<long double>(f->dt) + static_cast<double>(shadow));
        }
        const bool idle = f->btnStart->Enabled();
        const bool running = f->tmrMain->Enabled();
        const bool paused = !idle && !running;
        EXPECT_EQ(f->trbV->Enabled(), idle);
        EXPECT_EQ(f->trbA->Enabled(), idle);
        EXPECT_EQ(f->btnPauza->Enabled(), !idle);
        EXPECT_FALSE(idle && running);
        if (running) { EXPECT_EQ(f->btnPauza->Caption(), "Pauza"); }
        if (paused) { EXPECT_EQ(f->btnPauza->Caption(), "Pokračovat"); }
        if (!idle) { EXPECT_TRUE(f->lblVakt->Visible()); }
        // Before the first start there is no clock to compare with. Afterwards this holds after
        // every event, so elapsed must survive a pause, a reset and the end of a run until the
        // next Start clears it.
        if (started) { EXPECT_EQ(f->elapsed, static_cast<double>(shadow)) << "event " << event; }
        EXPECT_EQ(f->vStart, f->trbV->Position());
        EXPECT_EQ(f->accel, f->trbA->Position());
    }
    EXPECT_TRUE(g_handlerExceptions.empty());
}
