// The component layer's own behaviour through its shared interface alone
// (platform/*.h): the same tests built for the desktop's backend and for
// the browser's, so that the two cannot drift apart unnoticed.
#include "Harness.h"

#include "platform/ComCtrls.h"
#include "platform/CustomControl.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/MMSystem.h"
#include "platform/PixelHash.h"
#include "platform/Resources.h"
#include "platform/StdCtrls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

String Description(const String& formLines, const String& body = "")
{
    return "object frmProbe: TForm\n  ClientWidth = 200\n  ClientHeight = 100\n" + formLines + body + "end\n";
}

// The name TPROBE stands for the description in error messages, and the refusal test looks for it
// there. Errors are left to reach the caller as exceptions.
void Read(TForm& form, const String& text)
{
    ReadFormText(&form, text, "TPROBE", FormBindings("TForm"));
}

} // namespace

// A form description loads alike on every backend: what one refuses, all do.
TEST(AnyBackendFormLoader, RefusesWhatNoBackendOffers)
{
    // Each row is one complete property line, newline included, with a part of the message its
    // refusal must carry.
    const struct {
        const char* line;
        const char* problem;
    } refused[] = {
        {"  WindowState = wsMinimized\n", "unsupported window state 'wsMinimized'"},
        {"  Position = poDesktopCenter\n", "unsupported position 'poDesktopCenter'"},
        {"  Position = poSomewhere\n", "unsupported position 'poSomewhere'"},
        {"  OldCreateOrder = True\n", "the old creation order is not supported"},
        {"  Scaled = True\n", "scaled forms are not supported"},
        {"  BorderStyle = bsToolWindow\n", "unknown border style 'bsToolWindow'"},
        {"  Visible = True\n", "forms are shown by the program"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.line);
        // A new form for every row, so that nothing a failed load left behind can affect the next
        // one.
        TForm form(nullptr);
        try {
            Read(form, Description(c.line));
            // Reached when the load did not throw. The failure is recorded without ending the
            // test, so the remaining rows still run.
            ADD_FAILURE() << "loaded";
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message.find("TPROBE, line 4: "), String::npos) << e.Message;
            EXPECT_NE(e.Message.find(c.problem), String::npos) << e.Message;
        }
    }
}

TEST(AnyBackendFormLoader, TakesWhatEveryBackendOffers)
{
    TForm form(nullptr);
    // OldCreateOrder and Scaled are refused as True in the test above; as False they ask for
    // nothing special and must load.
    Read(form, Description("  BorderStyle = bsNone\n  WindowState = wsMaximized\n  Position = poScreenCenter\n"
                           "  OldCreateOrder = False\n  Scaled = False\n  Caption = 'Kvarlet'\n  Left = 7\n  Top = 9\n"));
    EXPECT_TRUE(form.IsSurround());
    EXPECT_EQ(form.Position, poScreenCenter);
    EXPECT_EQ(form.Caption(), "Kvarlet");
    // The client size comes from the header Description writes, not from the lines given here.
    EXPECT_EQ(form.ClientWidth(), 200);
    EXPECT_EQ(form.ClientHeight(), 100);
    EXPECT_EQ(form.Left(), 7);
    EXPECT_EQ(form.Top(), 9);
}

namespace {

// A windowless control that counts the font changes it is told of.
class FontProbe : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int fontChanges = 0;

protected:
    // Counts first and then hands on to the base class, so the probe still behaves as an ordinary
    // control.
    void FontChanged() override
    {
        ++fontChanges;
        TGraphicControl::FontChanged();
    }
};

} // namespace

TEST(AnyBackendControls, ParentFontIsTakenAndToldAndLetGoByTheControlsOwnChange)
{
    TForm form(nullptr);
    // Set before the probe has a parent, so the first change counted below comes from SetParent
    // alone.
    form.Font()->SetHeight(-20);
    auto* probe = new FontProbe(&form);
    probe->SetParent(&form);
    // Taking the parent's font is told, and leaves the control following it.
    EXPECT_EQ(probe->fontChanges, 1);
    EXPECT_EQ(probe->Font()->Height(), -20);
    EXPECT_TRUE(probe->ParentFont());
    form.Font()->SetHeight(-24);
    EXPECT_EQ(probe->Font()->Height(), -24) << "a parent's change reaches its children";
    EXPECT_EQ(probe->fontChanges, 2);
    // The control's own change still goes through its OnChange: it stops following.
    probe->Font()->SetHeight(-30);
    EXPECT_FALSE(probe->ParentFont());
    EXPECT_EQ(probe->fontChanges, 3);
    form.Font()->SetHeight(-12);
    // The form's -12 must not arrive here: ParentFont went false with the control's own change to
    // -30.
    EXPECT_EQ(probe->Font()->Height(), -30);
}

// The order runs a, b, c after parenting; c, a, b once c moves to 0; c, b, a once a is sent past
// the end; and b, a when c is deleted.
TEST(AnyBackendControls, TabOrderIsKeptAmongTheWindowedChildren)
{
    TForm form(nullptr);
    auto* a = new TButton(&form);
    auto* b = new TButton(&form);
    auto* c = new TTrackBar(&form);
    EXPECT_EQ(a->TabOrder(), -1) << "no parent, no place";
    for (TWinControl* w : {static_cast<TWinControl*>(a), static_cast<TWinControl*>(b), static_cast<TWinControl*>(c)})
        w->SetParent(&form);
    EXPECT_EQ(a->TabOrder(), 0);
    EXPECT_EQ(c->TabOrder(), 2);
    c->SetTabOrder(0);
    EXPECT_EQ(c->TabOrder(), 0);
    EXPECT_EQ(a->TabOrder(), 1);
    a->SetTabOrder(99); // past the end: the last place
    EXPECT_EQ(a->TabOrder(), 2);
    a->SetTabOrder(-1); // changes nothing
    EXPECT_EQ(a->TabOrder(), 2);
    b->TabStop = false;
    // b is skipped because its TabStop is off, yet it keeps its place between c and a. TabList
    // gives the controls the Tab key visits, TabOrder the places among all windowed children.
    EXPECT_EQ(form.TabList(), (std::vector<TWinControl*>{c, a}));
    delete c;
    // a moves from 2 to 1 and not to 0, since b still holds the first place.
    EXPECT_EQ(a->TabOrder(), 1) << "a destroyed control leaves the order";
}

TEST(AnyBackendControls, SliderClampsAndTellsEveryChangeOnce)
{
    TTrackBar bar(nullptr);
    int changes = 0;
    bar.OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 10);
    // The rows build on one another: each starts from the state the row before left, and changes
    // is a running total, so they cannot be reordered or run singly. With the range 0 to 6 and the
    // position 6, a minimum of 8 lifts all three to 8 and tells one change. Lowering the minimum
    // from -2 to -20 leaves the position at -2, so the total stays 5.
    const struct {
        const char* what;
        void (TTrackBar::*set)(int);
        int value;
        int min, max, position, changes;
    } steps[] = {
        {"a position inside", &TTrackBar::SetPosition, 4, 0, 10, 4, 1},
        {"the same again", &TTrackBar::SetPosition, 4, 0, 10, 4, 1},
        {"above the maximum", &TTrackBar::SetPosition, 50, 0, 10, 10, 2},
        {"a maximum below the position", &TTrackBar::SetMax, 6, 0, 6, 6, 3},
        {"a minimum above the maximum", &TTrackBar::SetMin, 8, 8, 8, 8, 4},
        {"a maximum below the minimum", &TTrackBar::SetMax, -2, -2, -2, -2, 5},
        {"a lower minimum keeps the position", &TTrackBar::SetMin, -20, -20, -2, -2, 5},
        {"below the minimum", &TTrackBar::SetPosition, -99, -20, -2, -20, 6},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        (bar.*s.set)(s.value);
        EXPECT_EQ(bar.Min(), s.min);
        EXPECT_EQ(bar.Max(), s.max);
        EXPECT_EQ(bar.Position(), s.position);
        EXPECT_EQ(changes, s.changes);
    }
}

// Sizes are compared with each other and not with fixed numbers, because each backend measures
// text in its own way.
TEST(AnyBackendControls, AutoSizeLabelTakesItsTextsSize)
{
    TForm form(nullptr);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->Font()->SetName("Arial"); // an outline face, drawn at any size
    // The second caption has both more and wider letters, so it comes out wider whether a backend
    // measures real glyphs or merely counts characters.
    label->SetCaption("iii");
    const int narrow = label->Width();
    label->SetCaption("WWWWWW");
    EXPECT_GT(label->Width(), narrow);
    EXPECT_GT(narrow, 0);
    const int height = label->Height();
    label->Font()->SetHeight(-40);
    EXPECT_GT(label->Height(), height) << "a larger font, a taller label";
    label->SetCaption("");
    EXPECT_GT(label->Width(), 0) << "an empty caption measures one blank";
    // With automatic sizing off, the bounds set next must outlast a caption far too long for 33
    // pixels.
    label->SetAutoSize(false);
    label->SetBounds(1, 2, 33, 44);
    label->SetCaption("a much longer caption than before");
    EXPECT_EQ(label->Width(), 33);
    EXPECT_EQ(label->Height(), 44);
}

namespace {

// A self-painting control that records its window messages.
class MessageProbe : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Copies of the messages in order of arrival, each taken before the base class handles it.
    std::vector<TMessage> messages;

protected:
    void WndProc(TMessage& message) override
    {
        // Paint messages come when the system chooses and would upset the exact count the test
        // makes.
        if (message.Msg != WM_PAINT)
            messages.push_back(message);
        TCustomControl::WndProc(message);
    }
};

} // namespace

TEST(AnyBackendControls, PressIsTheLeftButtonDownAndUpAtTheCentre)
{
    TForm form(nullptr);
    auto* probe = new MessageProbe(&form);
    probe->SetParent(&form);
    probe->SetBounds(0, 0, 40, 20);
    // Parenting and sizing may send messages of their own; they are dropped so that what remains
    // comes from Press.
    probe->messages.clear();
    probe->Press();
    // An assertion that ends the test, because the lines below index both messages.
    ASSERT_EQ(probe->messages.size(), 2u);
    EXPECT_EQ(probe->messages[0].Msg, WM_LBUTTONDOWN);
    EXPECT_EQ(probe->messages[1].Msg, WM_LBUTTONUP);
    for (const TMessage& m : probe->messages) {
        // The centre of a 40 by 20 control is (20, 10), packed into LParam with x in the low word
        // and y in the high one.
        EXPECT_EQ(GET_X_LPARAM(m.LParam), 20);
        EXPECT_EQ(GET_Y_LPARAM(m.LParam), 10);
    }
#if !defined(_WIN32)
    // The layer's own tracking (on Windows the call is the system's, which
    // the program's test under Wine drives with the real pointer).
    // Leave tracking is asked for by window; an unknown one is refused.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, probe->Handle(), HOVER_DEFAULT};
    EXPECT_TRUE(TrackMouseEvent(&track));
    // Its address serves as a handle value that belongs to no window.
    int unknown = 0;
    TRACKMOUSEEVENT stray{sizeof(TRACKMOUSEEVENT), TME_LEAVE, reinterpret_cast<HWND>(&unknown), HOVER_DEFAULT};
    EXPECT_FALSE(TrackMouseEvent(&stray));
    EXPECT_FALSE(TrackMouseEvent(nullptr));
#endif
}

TEST(AnyBackendTimer, TicksNoFasterThanTheSystemTimer)
{
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    timer.SetInterval(1); // asks for 1000 a second
    // The interval of 1 ms is raised to the system timer's resolution.
    EXPECT_DOUBLE_EQ(timer.EffectivePeriodMs(), TimerResolutionMs);
    harness::RunFor(250);
    // The lower bound is loose because a real event loop on a busy machine may deliver late; the
    // upper bound is the rule being tested.
    EXPECT_GE(ticks, 1);
    // 250 ms hold 16 periods of the system timer: never more ticks.
    EXPECT_LE(ticks, 17);
    timer.SetEnabled(false);
    const int stopped = ticks;
    harness::RunFor(50);
    // 50 ms would hold about three more periods if the timer were still running.
    EXPECT_EQ(ticks, stopped);
    // A handler that stops its timer gets no further tick.
    timer.OnTimer = [&](TObject*) { ++ticks; timer.SetEnabled(false); };
    timer.SetInterval(20);
    timer.SetEnabled(true);
    // At 20 ms a timer left running could tick about seven times here, so a single tick shows that
    // the handler's stop took effect.
    harness::RunFor(150);
    EXPECT_EQ(ticks, stopped + 1);
}

namespace {

// Hashes the expected picture for comparison with the bitmap's own hash. Pixels are 0xRRGGBB, row
// by row from the top, and the width is not part of the input.
std::uint64_t HashOfPixels(const std::vector<std::uint32_t>& pixels)
{
    platform::PixelHash hash;
    hash.Add(pixels.data(), static_cast<int>(pixels.size()));
    return hash.Value();
}

} // namespace

TEST(AnyBackendCanvas, PenAndBrushDrawWholePixels)
{
    TBitmap bitmap;
    bitmap.SetSize(4, 3);
    // 4 by 3 gives 12 pixels; the pixel at (x, y) has index y * 4 + x.
    std::vector<std::uint32_t> expected(12, 0xFFFFFF);
    EXPECT_EQ(platform::HashOf(bitmap), HashOfPixels(expected)) << "a new bitmap is white";
    TCanvas* canvas = bitmap.Canvas();
    // Right and bottom are left out.
    canvas->Brush.Color = clRed;
    canvas->FillRect(TRect(1, 0, 3, 2));
    // Columns 1 and 2 of rows 0 and 1: 1, 2, 4 + 1 and 4 + 2. Column 3 and row 2 stay white.
    for (int i : {1, 2, 5, 6})
        expected[i] = 0xFF0000;
    EXPECT_EQ(platform::HashOf(bitmap), HashOfPixels(expected));
    // A clear pen draws nothing, and the pen position moves all the same.
    canvas->Pen.Style = psClear;
    canvas->MoveTo(0, 2);
    canvas->LineTo(3, 2);
    EXPECT_EQ(canvas->PenPos, TPoint(3, 2));
    EXPECT_EQ(platform::HashOf(bitmap), HashOfPixels(expected));
    // A one-pixel line covers its end points.
    canvas->Pen.Style = psSolid;
    canvas->Pen.Color = clGreen;
    // The clear pen's LineTo left the position at (3, 2), so the start has to be set again.
    canvas->MoveTo(0, 2);
    canvas->LineTo(3, 2);
    // Row 2 begins at index 8. Index 11 is the end point (3, 2), which must be painted too.
    for (int i : {8, 9, 10, 11})
        expected[i] = 0x008000;
    EXPECT_EQ(platform::HashOf(bitmap), HashOfPixels(expected));
}

TEST(AnyBackendSound, RefusesWhatIsNotOffered)
{
    // A complete, silent 8-bit mono image.
    const std::uint8_t wave[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a',
                                 4, 0, 0, 0, 128, 128, 128, 128};
    // With SND_MEMORY the name argument carries the address of the image instead of a string.
    const auto* image = reinterpret_cast<LPCSTR>(wave);
    const struct {
        const char* what;
        LPCSTR sound;
        DWORD flags;
    } refused[] = {
        {"a resource", "SND_KOMENT", SND_RESOURCE | SND_ASYNC},
        {"a file", "/dev/null", SND_FILENAME | SND_ASYNC},
        {"an alias", "SystemStart", SND_ALIAS | SND_ASYNC},
        {"looping", image, SND_MEMORY | SND_ASYNC | SND_LOOP},
        {"synchronously", image, SND_MEMORY | SND_SYNC},
        {"an unknown flag", image, SND_MEMORY | SND_ASYNC | 0x00800000},
        {"not SND_NOSTOP", image, SND_MEMORY | SND_ASYNC | SND_NOSTOP},
        {"no RIFF image", "RIFX and then some more bytes than a header", SND_MEMORY | SND_ASYNC},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(PlaySoundA(r.sound, nullptr, r.flags), FALSE);
    }
    // A null sound asks for silence. Every call above was refused, so this must succeed even
    // though the test started nothing.
    EXPECT_EQ(PlaySoundA(nullptr, nullptr, 0), TRUE) << "stopping always succeeds";
}

TEST(AnyBackendResources, FoundByNameInAnyCaseAndHandedOutSafely)
{
    // Both the name and the type are given in another case than the stored WAVE/SND_KOMENT.
    const HRSRC found = FindResourceA(HInstance, "snd_Koment", "wave");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(FindResourceA(nullptr, "SND_KOMENT", "WAVE"), found) << "one handle per resource";
    const DWORD size = SizeofResource(nullptr, found);
    // Guards the reads below, which reach up to byte 11 of the image.
    ASSERT_GT(size, 12u);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 4), "RIFF");
    // The four bytes between the two tags hold the RIFF size, so the form type starts at offset 8.
    EXPECT_EQ(std::string(bytes + 8, 4), "WAVE");

    EXPECT_EQ(FindResourceA(nullptr, "NO_SUCH_SOUND", "WAVE"), nullptr);
    // A name without a type finds nothing, even when it matches the name of a type.
    EXPECT_EQ(FindResourceA(nullptr, "WAVE", nullptr), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, "", "WAVE"), nullptr) << "a folder is no resource";
    // An integer id (below 0x10000) is never read as a name.
    EXPECT_EQ(FindResourceA(nullptr, reinterpret_cast<LPCSTR>(std::uintptr_t(7)), "WAVE"), nullptr);
    // Another module holds none, and a handle the layer did not give is refused.
    int other = 0;
    // The address of a local variable stands for a module, and below for a resource handle, that
    // the layer never handed out.
    EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(&other), "SND_KOMENT", "WAVE"), nullptr);
    EXPECT_EQ(LoadResource(nullptr, reinterpret_cast<HRSRC>(&other)), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(&other)), 0u);
}
