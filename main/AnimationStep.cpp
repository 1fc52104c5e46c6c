// One animation step per timer tick: the model at t = elapsed, the strip,
// the traces, the velocity label, the boat, the end of the run, the clock.
#include "Main.h"

void TfrmMain::tmrMainTimer(TObject* /*Sender*/)
{
    const double v = static_cast<double>(static_cast<Extended>(accel) * elapsed + vStart);
    const double s = static_cast<double>(static_cast<Extended>(vStart) * elapsed
                                         + ((static_cast<Extended>(accel) * 0.5) * elapsed) * elapsed);

    // The strip: cleared, then the arrows from the boat's centre.
    ClearStrip();
    const int x = Trunc(static_cast<Extended>(ClientWidth() / 2) + (static_cast<Extended>(s) * stripScale[scaleSet]) * 0.1L);
    // One arrow with its letter: behind the arrow, whichever way it points.
    const auto vector = [&](double value, TLabel* letter, TColor colour, int row) {
        if (value != 0) {
            letter->SetVisible(true);
            if (value > 0)
                letter->SetLeft(x - 3 - letter->Width());
            else
                letter->SetLeft(x + 3);
            imgPaint->Canvas()->Pen.Color = colour;
            const int xe = Trunc(x + (static_cast<Extended>(value) * stripScale[scaleSet]) * 0.1L);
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

    // Ended once the boat lies wholly outside the window, strictly past an edge.
    if (imgLod->Left() > Width() || imgLod->Left() < -imgLod->Width()) {
        SetControlsIdle(true);
        lblVakt->SetVisible(true);
    }

    elapsed = static_cast<double>(static_cast<Extended>(dt) + elapsed);
}
