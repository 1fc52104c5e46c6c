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
    if (v != 0) {
        lblSV->SetVisible(true);
        if (v > 0)
            lblSV->SetLeft(x - 3 - lblSV->Width());
        else
            lblSV->SetLeft(x + 3);
        imgPaint->Canvas()->Pen.Color = clRed;
        const int xe = Trunc(x + (static_cast<Extended>(v) * stripScale[scaleSet]) * 0.1L);
        DrawArrow(imgPaint->Canvas(), TPoint(x, 10), TPoint(xe, 10));
    } else {
        lblSV->SetVisible(false);
    }
    if (accel != 0) {
        lblSA->SetVisible(true);
        if (accel > 0)
            lblSA->SetLeft(x - 3 - lblSA->Width());
        else
            lblSA->SetLeft(x + 3);
        imgPaint->Canvas()->Pen.Color = clGreen;
        const int xe = Trunc(x + (static_cast<Extended>(accel) * stripScale[scaleSet]) * 0.1L);
        DrawArrow(imgPaint->Canvas(), TPoint(x, 30), TPoint(xe, 30));
    } else {
        lblSA->SetVisible(false);
    }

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
