// Run control: the model's inputs and clock, and the Idle / Running /
// Paused states, which live only in the timer and the controls' enabling.
#include "Main.h"

void TfrmMain::FormCreate(TObject* Sender)
{
    vStart = 0.0;
    accel = 0.0;
    trbAChange(Sender);
    trbVChange(Sender);
    vOrigin = TPoint(5, imgV->Height() / 2);
    sOrigin = TPoint(5, imgS->Height() / 2);
    PlaceBoat(0.0);
    DrawAxes();
    dt = *motion::TimeStep(motion::DesignedSpeed);
    DoubleBuffered = true;
}

void TfrmMain::trbVChange(TObject* /*Sender*/)
{
    vStart = trbV->Position();
    lblV->SetCaption(Format("%1.0f km/h", vStart));
}

void TfrmMain::trbAChange(TObject* /*Sender*/)
{
    accel = trbA->Position();
    lblA->SetCaption(Format("%1.0f km/h", accel));
    // The exponent follows the unit, whatever width the new caption has.
    lblAindex->SetLeft(lblA->Left() + lblA->Width());
}

void TfrmMain::btnStartClick(TObject* /*Sender*/)
{
    elapsed = 0.0;
    scaleSet = motion::ScaleSet(accel);
    DrawAxes();
    StartTraces();
    btnPauza->SetCaption("Pauza");
    SetControlsIdle(false);
    DescribeFinalVelocity(false);
}

void TfrmMain::btnPauzaClick(TObject* /*Sender*/)
{
    if (tmrMain->Enabled()) {
        btnPauza->SetCaption("Pokračovat");
        tmrMain->SetEnabled(false);
        AnnounceVelocity();
    } else {
        btnPauza->SetCaption("Pauza");
        tmrMain->SetEnabled(true);
    }
    AnnouncePause();
}

void TfrmMain::btnResetClick(TObject* /*Sender*/)
{
    SetControlsIdle(true);
    PlaceBoat(0.0);
    lblVakt->SetCaption("?? km/h");
    DescribeFinalVelocity(false);
    AnnounceReset();
}

void TfrmMain::trbRychlostChange(TObject* /*Sender*/)
{
    // A position the slider cannot take leaves the step as it is.
    if (const auto step = motion::TimeStep(trbRychlost->Position()))
        dt = *step;
}

void TfrmMain::SetControlsIdle(bool idle)
{
    // The keyboard focus goes where the next action is: from Start to
    // Pauza, and back when the run stops. The button being disabled lets
    // go of it first, or it would pass through Znovu on the way.
    TButton* const from = idle ? btnPauza : btnStart;
    TButton* const to = idle ? btnStart : btnPauza;
    const bool moveFocus = from->Focused();
    if (moveFocus)
        from->DropFocus();
    trbV->SetEnabled(idle);
    trbA->SetEnabled(idle);
    btnStart->SetEnabled(idle);
    lblVakt->SetVisible(!idle);
    btnPauza->SetEnabled(!idle);
    tmrMain->SetEnabled(!idle);
    if (moveFocus)
        to->SetFocus();
}
