// The velocity–time and distance–time panels: axes, numbers and traces.
#include "Main.h"

// Draws the two graph panels and plots a run onto them. DrawAxes wipes the strip and both panels
// and places the twenty axis numbers. StartTraces then sets the red pens at their starting points,
// and ExtendTraces adds one segment per timer tick from wherever each canvas pen last stopped, so
// DrawAxes has to come before StartTraces.
void TfrmMain::DrawAxes()
{
    ClearStrip();

    for (auto [panel, origin] : {std::pair{imgV, vOrigin}, std::pair{imgS, sOrigin}}) {
        TCanvas* canvas = panel->Canvas();
        canvas->Brush.Color = Color();
        canvas->FillRect(Rect(0, 0, panel->Width(), panel->Height()));
        canvas->Pen.Color = clBlack;
        canvas->Pen.Width = 3;
        canvas->MoveTo(origin.x, 0);
        canvas->LineTo(origin.x, panel->Height());
        canvas->MoveTo(0, origin.y);
        canvas->LineTo(panel->Width(), origin.y);
    }

    for (int i = 0; i < 20; i++) {
        // Groups of five: 0 velocity values, 1 time under velocity, 2 distance values, 3 time
        // under distance; i = 12 gives g 2, k 2, the distance zero.
        const int g = i / 5;
        const int k = i % 5;
        TLabel* L = axisLabels[i];
        double number;
        if (g == 0)
            number = static_cast<double>((k - 2) * 25) * labelFactor[0];
        else if (g == 2)
            number = static_cast<double>((k - 2) * 25) * labelFactor[scaleSet];
        else
            number = static_cast<double>(k + 1) * labelFactor[scaleSet];
        // The caption goes in first because the positions below use the label's width.
        L->SetCaption(FloatToStr(number));

        TImage* P = (g <= 1) ? imgV : imgS;
        L->SetTop(imgV->Top() + vOrigin.y + 5);
        L->SetLeft(P->Left() - L->Width() - 1);
        if (g == 0 || g == 2) {
            // A step of 25 is 25 * 280 / 120, about 58 pixels, in every scale set.
            L->SetTop(Trunc(static_cast<Extended>(imgV->Top() + vOrigin.y)
                            - (((k - 2) * 25.0_ext) * 280.0_ext) * (1.0_ext / 120.0_ext) - L->Height() / 2));
        } else if (k == 4) {
            L->SetVisible(false);
        } else {
            const TPoint O = (g == 1) ? vOrigin : sOrigin;
            L->SetLeft(Trunc(static_cast<Extended>(P->Left() + O.x) + ((k + 1) * 350.0_ext) * 0.2_ext - L->Width() / 2));
        }
    }
}

void TfrmMain::StartTraces()
{
    TCanvas* v = imgV->Canvas();
    v->Pen.Color = clRed;
    v->Pen.Width = 2;
    v->MoveTo(vOrigin.x, Trunc(vOrigin.y - (static_cast<Extended>(vStart) * 280.0_ext) * (1.0_ext / 120.0_ext)));
    TCanvas* s = imgS->Canvas();
    s->Pen.Color = clRed;
    s->Pen.Width = 2;
    s->MoveTo(sOrigin.x, sOrigin.y);
}

void TfrmMain::ExtendTraces(double v, double s)
{
    // Velocity keeps vertical scale 0 in every set, matching its fixed numbers. In set 1, elapsed
    // 2 and s 60 put the distance point 28 pixels right and about 28 up.
    imgV->Canvas()->LineTo(Trunc(vOrigin.x + static_cast<Extended>(elapsed) * graphScale[scaleSet].x),
                           Trunc(vOrigin.y - static_cast<Extended>(v) * graphScale[0].y));
    imgS->Canvas()->LineTo(Trunc(sOrigin.x + static_cast<Extended>(elapsed) * graphScale[scaleSet].x),
                           Trunc(sOrigin.y - static_cast<Extended>(s) * graphScale[scaleSet].y));
}
