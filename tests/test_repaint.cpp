// Repainting only what changed: after every step the screen, painted only
// where the step's drawing changed pixels, shows what a full repaint of the
// same state shows; and a step that changes no pixel paints nothing.
#include "support/MainWindowFixture.h"

#include <QPaintEvent>
#include <QScreen>

#include <vector>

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
        return ShownOnScreen();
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
            WidgetOf(f)->repaint();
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
    WidgetOf(f)->installEventFilter(&counter);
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
    WidgetOf(f)->removeEventFilter(&counter);
}

// A bitmap whose canvas changes are collected at each flush.
struct ReportingBitmap {
    ReportingBitmap(int width, int height)
    {
        bitmap.SetSize(width, height);
        bitmap.OnChange = [this](const TRect& r) { reported.push_back(ToQRect(r)); };
    }
    ReportingBitmap(const ReportingBitmap&) = delete;
    ReportingBitmap& operator=(const ReportingBitmap&) = delete;
    // What the next flush reports.
    std::vector<QRect> Flush()
    {
        reported.clear();
        FlushCanvasChanges();
        return reported;
    }
    TBitmap bitmap;
    std::vector<QRect> reported;
};

TEST(CanvasChanges, ReportOnlyPixelsThatChanged)
{
    ReportingBitmap r(100, 50);
    TBitmap& bitmap = r.bitmap;
    TCanvas* c = bitmap.Canvas();

    // Filling with the colour already there changes nothing.
    c->Brush.Color = clWhite;
    c->FillRect(TRect(0, 0, 100, 50));
    EXPECT_TRUE(r.Flush().empty());

    // A line: reported once, and the report holds every changed pixel.
    const QImage before = ImageOf(bitmap).copy();
    c->Pen.Color = clRed;
    c->Pen.Width = 2;
    c->MoveTo(10, 20);
    c->LineTo(60, 20);
    const std::vector<QRect> line = r.Flush();
    ASSERT_EQ(line.size(), 1u);
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 100; x++)
            if (ImageOf(bitmap).pixel(x, y) != before.pixel(x, y)) {
                ASSERT_TRUE(line[0].contains(x, y)) << x << "," << y;
            }

    // Cleared and drawn again between two flushes: nothing to repaint.
    c->FillRect(TRect(0, 0, 100, 50));
    c->MoveTo(10, 20);
    c->LineTo(60, 20);
    EXPECT_TRUE(r.Flush().empty());
    // Cleared only: the line's pixels are reported.
    c->FillRect(TRect(0, 0, 100, 50));
    const std::vector<QRect> cleared = r.Flush();
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_TRUE(cleared[0].contains(line[0]));
    EXPECT_EQ(ImageOf(bitmap), before);
}

TEST(CanvasChanges, EachPassReportsExactlyTheBoxOfItsDifferences)
{
    // Passes of small fills scattered over the bitmap, some of them putting
    // back what an earlier fill of the same pass changed: the kept "before"
    // pixels grow with the pass in every direction and must still line up.
    ReportingBitmap r(200, 100);
    const TBitmap& bitmap = r.bitmap;
    TCanvas* c = r.bitmap.Canvas();
    const TColor colours[] = {clWhite, clRed, clGreen};
    std::uint32_t seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    int exact = 0;
    for (int pass = 0; pass < 300; pass++) {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        const QImage before = ImageOf(bitmap).copy();
        QRect touched;
        const int fills = 1 + next(5);
        for (int i = 0; i < fills; i++) {
            const int x = next(215) - 10, y = next(115) - 10, w = 1 + next(12), h = 1 + next(12);
            c->Brush.Color = colours[next(3)];
            c->FillRect(TRect(x, y, x + w, y + h));
            touched |= QRect(x, y, w, h) & ImageOf(bitmap).rect();
        }
        const std::vector<QRect> reported = r.Flush();
        QRect differences;
        for (int y = 0; y < 100; y++)
            for (int x = 0; x < 200; x++)
                if (ImageOf(bitmap).pixel(x, y) != before.pixel(x, y))
                    differences |= QRect(x, y, 1, 1);
        if (differences.isEmpty() && reported.empty())
            continue;
        ASSERT_EQ(reported.size(), 1u);
        // Areas over half the bitmap are repainted without comparing.
        if (touched.width() * touched.height() * 2 <= 200 * 100) {
            EXPECT_EQ(reported[0], differences);
            exact++;
        } else {
            EXPECT_TRUE(reported[0].contains(differences));
        }
    }
    EXPECT_GT(exact, 200);
}

TEST(CanvasChanges, BitmapShapesMatchQtsDrawingAnywhere)
{
    // The bitmap's canvas reuses the pixels of shapes it has drawn before;
    // a canvas on a plain image draws each one with Qt. Both must agree,
    // wherever the shape lies, partly outside the bitmap too.
    struct Shape { TPoint from, to; int width; };
    const Shape lines[] = {{{5, 5}, {70, 5}, 2}, {{70, 30}, {3, 30}, 2}, {{10, 10}, {13, 40}, 2}, {{20, 20}, {20, 20}, 2},
                           {{-5, 8}, {30, 8}, 2}, {{90, 45}, {120, 55}, 3}, {{40, 2}, {41, -3}, 1}, {{0, 49}, {99, 0}, 1}};
    const TPoint heads[][3] = {{{50, 20}, {42, 13}, {42, 26}}, {{3, 20}, {11, 26}, {11, 13}}, {{98, 1}, {106, 8}, {90, 8}}};
    for (const TPoint offset : {TPoint(0, 0), TPoint(7, -3), TPoint(-40, 21)}) {
        SCOPED_TRACE(testing::Message() << "offset " << offset.x << "," << offset.y);
        TBitmap bitmap;
        bitmap.SetSize(100, 50);
        QImage plain(100, 50, QImage::Format_RGB32);
        plain.fill(Qt::white);
        TCanvas reference;
        SetImage(reference, &plain);
        for (TCanvas* c : {bitmap.Canvas(), &reference}) {
            for (const Shape& l : lines) {
                c->Pen.Color = clRed;
                c->Pen.Width = l.width;
                c->MoveTo(l.from.x + offset.x, l.from.y + offset.y);
                c->LineTo(l.to.x + offset.x, l.to.y + offset.y);
                // The same shape again, one pixel along: a reused stamp.
                c->MoveTo(l.from.x + offset.x + 1, l.from.y + offset.y + 1);
                c->LineTo(l.to.x + offset.x + 1, l.to.y + offset.y + 1);
            }
            for (const auto& head : heads) {
                TPoint corners[3];
                for (int i = 0; i < 3; i++)
                    corners[i] = TPoint(head[i].x + offset.x, head[i].y + offset.y);
                c->Pen.Style = psClear;
                c->Brush.Color = clBlack;
                c->Polygon(corners);
                c->Pen.Style = psSolid;
            }
        }
        FlushCanvasChanges();
        EXPECT_EQ(ImageOf(bitmap), plain);
    }
}

} // namespace
