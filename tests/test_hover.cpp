// The hover picture control with real mouse events.
#include "controls/HoverImage.h"
#include "support/Testing.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Passes construction through to the base and brings WndProc into public reach, so a test can send
// it a raw message. Paint is counted and then handed on, so the control still draws as usual.
struct Counting : THoverImage {
    using THoverImage::THoverImage;
    using THoverImage::WndProc;
    int paints = 0;
    void Paint() override { ++paints; THoverImage::Paint(); }
};

// A graphic of any size, also with one side 0.
struct Sized : TGraphic {
    int w, h;
    Sized(int aw, int ah) : w(aw), h(ah) {}
    int Width() const override { return w; }
    int Height() const override { return h; }
    void Draw(platform::Surface&, const TRect&) const override {}
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<Sized>(w, h); }
};

// The form owns the control, hence the raw pointer. Each handler appends one letter to the same
// string, so a single comparison checks both the number and the order of the events.
class HoverImage : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 200, 120);
        hover = new Counting(form.get());
        hover->SetParent(form.get());
        hover->SetBounds(20, 20, 30, 30);
        hover->SetOnMouseEnter([this](TObject* s) { EXPECT_EQ(s, hover); events += "E"; });
        hover->SetOnMouseLeave([this](TObject* s) { EXPECT_EQ(s, hover); events += "L"; });
        hover->SetOnClick([this](TObject* s) { EXPECT_EQ(s, hover); events += "C"; });
        form->Show();
        // The pointer starts outside the control, which covers 20 to 49 both ways, so the first
        // move inside is a real entry.
        QTest::mouseMove(WidgetOf(form.get()), QPoint(150, 100));
        Pump();
    }
    // The point counts from the control's own corner: (5, 5) is (25, 25) on the form. Pump lets
    // the events arrive before the caller checks anything.
    void Inside(QPoint p = QPoint(5, 5)) { QTest::mouseMove(WidgetOf(hover), p); Pump(); }
    void Outside() { QTest::mouseMove(WidgetOf(form.get()), QPoint(150, 100)); Pump(); }

    std::unique_ptr<TForm> form;
    Counting* hover = nullptr;
    std::string events;
};

void Give(TPicture& p, int w, int h)
{
    p.SetGraphic(std::make_unique<Sized>(w, h));
}

} // namespace

TEST_F(HoverImage, EntersOncePerVisitAndLeavesOnTheOneNotificationAskedFor)
{
    Inside();
    Inside(QPoint(10, 12));
    Inside(QPoint(20, 3));
    EXPECT_EQ(events, "E");
    EXPECT_TRUE(hover->trackLeave) << "entry asks for a leave notification";
    Outside();
    EXPECT_EQ(events, "EL");
    EXPECT_FALSE(hover->trackLeave) << "the notification is one-shot";
    // A second visit shows that entry asks for the notification again; without that, the second L
    // would be missing.
    Inside();
    Outside();
    EXPECT_EQ(events, "ELEL");
}

TEST_F(HoverImage, EveryLeaveMessageIsReportedEvenWithoutEntry)
{
    TMessage leave;
    leave.Msg = WM_MOUSELEAVE;
    hover->WndProc(leave);
    hover->WndProc(leave);
    EXPECT_EQ(events, "LL");
    // The stray leaves must not upset the state: the next entry still reports itself.
    Inside();
    EXPECT_EQ(events, "LLE");
}

TEST_F(HoverImage, LeftReleaseClicksWhereverItHappens)
{
    // Pressed inside and released outside: the control holds the mouse.
    QTest::mousePress(WidgetOf(hover), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(WidgetOf(hover), Qt::LeftButton, {}, QPoint(120, 90));
    // Searches for the letter instead of comparing the string, since entries and leaves may stand
    // around it.
    EXPECT_NE(events.find('C'), std::string::npos);
    events.clear();
    // Two presses and two releases make two clicks, one for each release.
    DoubleClick(WidgetOf(hover), QPoint(5, 5));
    EXPECT_EQ(std::count(events.begin(), events.end(), 'C'), 2) << events;
    events.clear();
    QTest::mouseClick(WidgetOf(hover), Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseClick(WidgetOf(hover), Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_EQ(events.find('C'), std::string::npos);
}

TEST_F(HoverImage, WithoutHandlersTheStateStillChanges)
{
    hover->SetOnMouseEnter(nullptr);
    hover->SetOnMouseLeave(nullptr);
    hover->SetOnClick(nullptr);
    Inside();
    EXPECT_TRUE(hover->trackLeave);
    QTest::mouseClick(WidgetOf(hover), Qt::LeftButton, {}, QPoint(5, 5));
    Outside();
    EXPECT_FALSE(hover->trackLeave);
    // Nothing recorded means the handlers really were removed, so trackLeave changed without their
    // help.
    EXPECT_TRUE(events.empty());
}

TEST_F(HoverImage, SizesToItsPictureOnlyThroughTheSetters)
{
    TPicture empty, p32, p16x0;
    Give(p32, 32, 32);
    Give(p16x0, 16, 0);
    struct Case { bool autoSize; TPicture* picture; int w, h; };
    const Case cases[] = {
        {true, &p32, 32, 32}, {true, &empty, 30, 30}, {true, &p16x0, 16, 0}, {true, nullptr, 30, 30},
        {false, &p32, 25, 25},
    };
    // Turning auto-size on already sizes to the picture held from the case before, so each result
    // must come from SetPicture. With nullptr, the held 16x0 picture first gives 16x0, then the
    // missing picture gives 30x30, as an empty one does.
    for (const auto& c : cases) {
        hover->SetAutoSize(false);
        hover->SetBounds(20, 20, 25, 25);
        hover->SetAutoSize(c.autoSize);
        hover->SetPicture(c.picture);
        EXPECT_EQ(hover->Width(), c.w);
        EXPECT_EQ(hover->Height(), c.h);
    }
    EXPECT_EQ(hover->Picture()->Width(), 32) << "the picture is copied even without auto-size";

    hover->SetAutoSize(false);
    hover->SetBounds(20, 20, 25, 25);
    EXPECT_EQ(hover->Width(), 25) << "switching auto-size off keeps the size";
    hover->SetAutoSize(true);
    EXPECT_EQ(hover->Width(), 32) << "switching it on sizes at once";

    // Changing the picture object in place neither resizes nor ...
    hover->Picture()->SetGraphic(std::make_unique<Sized>(8, 8));
    EXPECT_EQ(hover->Width(), 32);
    // ... while SetPicture repaints even when the size stays.
    hover->SetAutoSize(false);
    // Delivers repaints still pending from the steps above, which would otherwise be counted as
    // the work of SetPicture.
    Pump();
    const int before = hover->paints;
    hover->SetPicture(&p32);
    Pump();
    EXPECT_GT(hover->paints, before);
}

TEST_F(HoverImage, PaintsItsPictureCutToItsSize)
{
    TPicture red;
    red.LoadFromResource("SPEAKER_RED");
    hover->SetPicture(&red);
    hover->SetBounds(20, 20, 30, 30);
    Pump();
    const QImage shot = Grab(WidgetOf(form.get()));
    const QImage& picture = ImageOf(*dynamic_cast<const TBitmap*>(red.Graphic()));
    // (29, 29) is the control's last pixel. The expected colour gets full alpha, because the
    // grabbed form is opaque.
    for (QPoint p : {QPoint(0, 0), QPoint(15, 15), QPoint(29, 29), QPoint(12, 20)})
        EXPECT_EQ(shot.pixel(QPoint(20, 20) + p), picture.pixel(p) | 0xFF000000u);
    // Column 51 lies beyond the control's last column, 49, so it must look like the bare form at
    // (190, 110).
    EXPECT_EQ(shot.pixel(20 + 31, 20 + 15), Grab(WidgetOf(form.get())).pixel(190, 110));
}
