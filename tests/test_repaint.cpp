// Repainting only what changed: after every step the screen, painted only
// where the step's drawing changed pixels, shows what a full repaint of the
// same state shows; and a step that changes no pixel paints nothing.
#include "support/MainWindowFixture.h"

#include <QPaintEvent>
#include <QScreen>

namespace {

class Repaint : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ShowLikeTheProgram();
    }
    // A run whose ticks the test delivers itself.
    void Start(int v0, int a, int speed)
    {
        f->trbV->SetPosition(v0);
        f->trbA->SetPosition(a);
        f->trbRychlost->SetPosition(speed);
        Click(f->btnStart);
        f->tmrMain->SetEnabled(false);
    }
    bool Running() const { return f->btnPauza->Enabled(); }
    // What the screen shows: the window's back buffer as the event loop left it.
    QImage Shown() const
    {
        return f->Widget()->screen()->grabWindow(f->Widget()->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(Repaint, TheScreenMatchesAFullRepaintThroughWholeRuns)
{
    // Every step at the two faster speeds, every 100th at the slowest; the
    // runs go forwards, backwards, turn round and stand still.
    struct Run { int v0, a, speed, every; };
    const Run runs[] = {{20, 0, 0, 100}, {-3, 2, 0, 100}, {-20, 20, 1, 1}, {7, -3, 1, 1},
                        {20, -10, 2, 1}, {-15, 7, 2, 1}, {0, 10, 2, 1}};
    for (const Run& r : runs) {
        SCOPED_TRACE(testing::Message() << "v0 " << r.v0 << ", a " << r.a << ", speed " << r.speed);
        Start(r.v0, r.a, r.speed);
        int step = 0;
        for (; Running() && step < 40000; ++step) {
            Tick();
            QApplication::processEvents();
            if (step % r.every != 0 && Running())
                continue;
            const QImage incremental = Shown();
            f->Widget()->repaint();
            ASSERT_EQ(incremental, Shown()) << "step " << step;
        }
        EXPECT_FALSE(Running()) << "the run did not end";
    }
}

TEST_F(Repaint, AStepPaintsOnlyWhenItChangesPixels)
{
    // At the slowest speed the boat and the traces move a few hundredths of
    // a pixel a step: most steps change nothing on screen.
    PaintCounter counter;
    f->Widget()->installEventFilter(&counter);
    Start(20, 0, 0);
    QApplication::processEvents();
    QImage before = Shown();
    int unchanged = 0;
    for (int step = 0; step < 300; ++step) {
        counter.paints = 0;
        Tick();
        QApplication::processEvents();
        QApplication::processEvents();
        const QImage after = Shown();
        EXPECT_LE(counter.paints, 1) << "step " << step;
        if (after == before) {
            ++unchanged;
            EXPECT_EQ(counter.paints, 0) << "step " << step << " changed no pixel but painted";
        }
        before = after;
    }
    // Most steps: the case this test is about did occur.
    EXPECT_GT(unchanged, 150);
    f->Widget()->removeEventFilter(&counter);
}

} // namespace
