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
    dt = 0.009999999776482582;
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
    if (AbsValue(accel) < 5.0)
        scaleSet = 2;
    else if (AbsValue(accel) < 10.0)
        scaleSet = 1;
    else
        scaleSet = 0;
    DrawAxes();
    StartTraces();
    btnPauza->SetCaption("Pauza");
    SetControlsIdle(false);
}

void TfrmMain::btnPauzaClick(TObject* /*Sender*/)
{
    if (tmrMain->Enabled()) {
        btnPauza->SetCaption("Pokračovat");
        tmrMain->SetEnabled(false);
    } else {
        btnPauza->SetCaption("Pauza");
        tmrMain->SetEnabled(true);
    }
}

void TfrmMain::btnResetClick(TObject* /*Sender*/)
{
    SetControlsIdle(true);
    PlaceBoat(0.0);
    lblVakt->SetCaption("?? km/h");
}

void TfrmMain::trbRychlostChange(TObject* /*Sender*/)
{
    // 0.001, 0.01 and 0.1 hours as single-precision values.
    switch (trbRychlost->Position()) {
    case 0: dt = static_cast<double>(0.001f); break;
    case 1: dt = static_cast<double>(0.01f); break;
    case 2: dt = static_cast<double>(0.1f); break;
    default: break;
    }
}

void TfrmMain::SetControlsIdle(bool idle)
{
    trbV->SetEnabled(idle);
    trbA->SetEnabled(idle);
    btnStart->SetEnabled(idle);
    lblVakt->SetVisible(!idle);
    btnPauza->SetEnabled(!idle);
    tmrMain->SetEnabled(!idle);
}
