// One animation step per timer tick: the model at t = elapsed, the strip,
// the traces, the velocity label, the boat, the end of the run, the clock.
#include "Main.h"

void TfrmMain::tmrMainTimer(TObject* /*Sender*/)
{
    const double v = motion::Velocity(vStart, accel, elapsed);
    const double s = motion::Distance(vStart, accel, elapsed);

    // The strip: cleared, then the arrows from the boat's centre.
    ClearStrip();
    const int x = motion::StripX(ClientWidth(), s, stripScale[scaleSet]);
    // One arrow with its letter: behind the arrow, whichever way it points.
    const auto vector = [&](double value, TLabel* letter, TColor colour, int row) {
        if (value != 0) {
            letter->SetVisible(true);
            if (value > 0)
                letter->SetLeft(x - 3 - letter->Width());
            else
                letter->SetLeft(x + 3);
            imgPaint->Canvas()->Pen.Color = colour;
            const int xe = motion::ArrowEnd(x, value, stripScale[scaleSet]);
            DrawArrow(imgPaint->Canvas(), TPoint(x, row), TPoint(xe, row));
        } else {
            letter->SetVisible(false);
        }
    };
    vector(v, lblSV, clRed, 10);
    vector(accel, lblSA, clGreen, 30);

    ExtendTraces(v, s);
    lblVakt->SetCaption(Format("%1.0f km/h", v));
    PlaceBoat(s);

    if (motion::BoatHasLeft(imgLod->Left(), imgLod->Width(), Width())) {
        SetControlsIdle(true);
        lblVakt->SetVisible(true);
        AnnounceVelocity();
        btnStart->SetFocus();
        // After the focus move, which a screen reader presents first: the
        // end of the run in one utterance, its result.
        AnnounceEnd();
    }

    elapsed = motion::NextTime(elapsed, dt);
}
