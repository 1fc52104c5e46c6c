// The speaker: hover pictures and the commentary it plays, observed at the
// sound service's output.
#include "support/MainWindowFixture.h"
#include "support/RecordingOutput.h"

#include "core/RiffWave.h"

namespace {

// Drives the speaker picture with synthetic mouse events and checks what reaches the sound
// service. The fixture's recording output stands in for a real one and hands out samples only when
// a test pulls them, so playback position is exact and needs no waiting. Expected bytes are parsed
// from the form's own sound data.
class Speaker : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ShowLikeTheProgram();
        // The pointer starts away from the speaker, so a later move onto it is a real enter.
        QTest::mouseMove(WidgetOf(f), QPoint(400, 300));
        Pump();
    }
    QWidget* speaker() { return WidgetOf(f->imgHover); }
    // The recording's first samples, as they lie in the program.
    QByteArray FirstSamples(qint64 n)
    {
        const auto wave = core::ReadRiffWave(std::span(f->soundData, f->soundSize));
        // Copies n bytes without a bounds check, so n must not exceed the recording's sample data.
        return QByteArray(reinterpret_cast<const char*>(wave.samples.data()), n);
    }
    // Installed when the fixture is constructed and removed only after TearDown, so it still
    // receives the stop when the forms are deleted.
    RecordingOutput output;
};

} // namespace

TEST_F(Speaker, ClickPlaysTheCommentaryFromItsFirstSample)
{
    ASSERT_NE(f->soundData, nullptr);
    EXPECT_GT(f->soundSize, 1000000u);
    QTest::mouseClick(speaker(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(output.playing());
    EXPECT_EQ(output.format.sampleRate, 44100);
    EXPECT_EQ(output.format.channels, 1);
    EXPECT_EQ(output.pull(4096), FirstSamples(4096));
    EXPECT_EQ(std::memcmp(f->soundBuffer, f->soundData, f->soundSize), 0);

    // Halfway through, another click starts it again from the beginning.
    output.pull(f->soundSize / 2);
    // Only the increase matters, since earlier steps may already have stopped the output.
    const int stops = output.stops;
    QTest::mouseClick(speaker(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_GT(output.stops, stops);
    EXPECT_EQ(output.pull(4096), FirstSamples(4096));
}

TEST_F(Speaker, DoubleClickLeavesOneCommentaryPlayingFromTheStart)
{
    DoubleClick(speaker(), QPoint(10, 10));
    // The helper sends a press and then a double-click press, and each one starts the commentary.
    EXPECT_EQ(output.starts, 2);
    EXPECT_GE(output.stops, 1) << "the first commentary is stopped before the second starts";
    ASSERT_TRUE(output.playing());
    EXPECT_EQ(output.pull(4096), FirstSamples(4096));
}

TEST_F(Speaker, PressOnTheSpeakerAndReleaseElsewhereStillPlays)
{
    QTest::mousePress(speaker(), Qt::LeftButton, {}, QPoint(10, 10));
    // The release point lies outside the 30 by 30 picture.
    QTest::mouseRelease(speaker(), Qt::LeftButton, {}, QPoint(-200, 150));
    EXPECT_TRUE(output.playing());
}

TEST_F(Speaker, TurnsRedUnderThePointerAndTakesItsPicturesSize)
{
    EXPECT_EQ(f->imgHover->Width(), 30);
    EXPECT_EQ(f->imgHover->Height(), 30);
    const QImage red = ImageOf(*dynamic_cast<const TBitmap*>(f->imgHoverOn->Picture()->Graphic()));
    const QImage black = ImageOf(*dynamic_cast<const TBitmap*>(f->imgHoverOff->Picture()->Graphic()));
    QTest::mouseMove(speaker(), QPoint(10, 10));
    Pump();
    EXPECT_EQ(f->imgHover->Width(), 32);
    EXPECT_EQ(f->imgHover->Height(), 32);
    EXPECT_EQ(Grab(speaker()), red);
    QTest::mouseMove(WidgetOf(f), QPoint(400, 300));
    // Lets the posted leave message run before the picture is compared.
    Pump();
    EXPECT_EQ(Grab(speaker()), black);
    // The size stays at 32 after the pointer leaves; 30 is only the size before the first hover.
    EXPECT_EQ(f->imgHover->Width(), 32);
    EXPECT_FALSE(output.playing()) << "hovering plays nothing";
}

TEST_F(Speaker, PlaysInEveryRunStateWithoutTouchingTheRun)
{
    f->trbV->SetPosition(20);
    Click(f->btnStart);
    Tick();
    QTest::mouseClick(speaker(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(output.playing());
    EXPECT_TRUE(f->tmrMain->Enabled());
    Click(f->btnPauza);
    QTest::mouseClick(speaker(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(output.playing());
    EXPECT_FALSE(f->tmrMain->Enabled());
    Click(f->btnPauza);
}

TEST_F(Speaker, ClosingTheWindowStopsTheSoundBeforeItsBufferGoes)
{
    QTest::mouseClick(speaker(), Qt::LeftButton, {}, QPoint(10, 10));
    output.pull(1000);
    ASSERT_TRUE(output.playing());
    // The output reads on until it is stopped; a freed buffer would show
    // under AddressSanitizer.
    delete frmMain;
    // TearDown deletes frmMain again, which is harmless only on null; f still holds the old
    // address and must not be used from here on.
    frmMain = nullptr;
    EXPECT_FALSE(output.playing());
}

TEST_F(Speaker, WithoutAnOutputAClickIsSilentAndHarmless)
{
    // start() then returns false before it stores the source, so playing() stays false.
    output.refuse = true;
    QTest::mouseClick(speaker(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(output.playing());
    EXPECT_TRUE(g_handlerExceptions.empty());
}
