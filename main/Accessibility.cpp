// What a screen reader says of the main window, in the words a pupil reads
// on it: the sliders by their captions with their values in units, the
// pictures by what they show, the speaker and the close icon as buttons.
#include "Main.h"

#include "platform/Accessibility.h"

namespace {

String Kmh(int value)
{
    return Format("%1.0f km/h", static_cast<double>(value));
}

String AnimationSpeed(int position)
{
    const char* word = motion::SpeedWord(position);
    return word ? String(word) : std::to_string(position);
}

} // namespace

void TfrmMain::DescribeForScreenReader()
{
    // "Rychlost v" with the subscript 0 beside it; "km/h" with the
    // exponent 2 above: each pair is read as one text.
    Label1->AccessibleText = [] { return String("Rychlost v0"); };
    Label4->AccessibleRole = arNone;
    lblA->AccessibleText = [this] { return lblA->Caption() + "²"; };
    lblAindex->AccessibleRole = arNone;

    trbV->AccessibleName = "Rychlost v0";
    trbV->AccessibleText = [this] { return Kmh(trbV->Position()); };
    trbA->AccessibleName = "Zrychlení a";
    trbA->AccessibleText = [this] { return Kmh(trbA->Position()) + "²"; };
    trbRychlost->AccessibleName = "Rychlost animace";
    trbRychlost->AccessibleText = [this] { return AnimationSpeed(trbRychlost->Position()); };

    Image2->AccessibleName = "Kvarlet";
    imgLod->AccessibleName = "Loď";
    imgPaint->AccessibleName = "Šipky rychlosti a zrychlení";
    imgV->AccessibleName = "Graf rychlosti v čase";
    imgS->AccessibleName = "Graf dráhy v čase";
    // Stores of the speaker's two pictures, never shown.
    imgHoverOff->AccessibleRole = arNone;
    imgHoverOn->AccessibleRole = arNone;

    imgHover->AccessibleRole = arButton;
    imgHover->AccessibleName = "Přehrát komentář";
    Image1->AccessibleRole = arButton;
    Image1->AccessibleName = "Zavřít";
}

void TfrmMain::AnnounceVelocity()
{
    platform::AnnounceText(lblVakt);
}

namespace {

String VelocityWords(const TLabel* velocity)
{
    return "Okamžitá rychlost " + velocity->Caption();
}

} // namespace

void TfrmMain::AnnouncePause()
{
    // The caption says what the focused button does now; the velocity is
    // where the run stands.
    platform::AnnounceNewCaption(btnPauza, VelocityWords(lblVakt));
}

void TfrmMain::AnnounceReset()
{
    // Nothing a screen reader follows changes where the focus is (Znovu
    // keeps it and its caption): without a word the press seems lost.
    platform::Announce(this, "Loď je zpět na startu");
}

void TfrmMain::AnnounceEnd()
{
    // Said as a message, not as Start's description when the focus comes
    // back to it: a screen reader still behind a short run skips both focus
    // moves (to Pauza and back) and would say nothing. Start reads it from
    // the next time the user comes to it.
    platform::Announce(this, VelocityWords(lblVakt));
    DescribeFinalVelocity(true);
}

void TfrmMain::DescribeFinalVelocity(bool shown)
{
    if (shown)
        platform::SetDescriptionOnReturn(btnStart, VelocityWords(lblVakt));
    else
        platform::SetDescription(btnStart, String());
}
