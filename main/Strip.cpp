// The motion strip under the boat: its clearing, the boat's place and the
// arrows with their triangular heads.
#include "Main.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

// The head's corners relative to its tip at the direction theta. They
// depend on the direction alone, and the strip's arrows point only left or
// right: the last two directions are kept, not worked out on every step.
const std::array<TPoint, 3>& HeadOffsets(double theta)
{
    static std::array<std::pair<double, std::array<TPoint, 3>>, 2> known{{{-1.0, {}}, {-1.0, {}}}};
    for (const auto& [direction, offsets] : known)
        if (direction == theta)
            return offsets;
    static constexpr double phi[3] = {0.0, 2.0943951023931953, 4.1887902047863905};
    std::array<TPoint, 3> offsets;
    for (int i = 0; i < 3; i++) {
        const double alpha = static_cast<double>(static_cast<Extended>(theta) + phi[i]);
        offsets[i] = TPoint(Trunc(Cos(static_cast<Extended>(alpha)) * 8.0_ext),
                            Trunc(Sin(static_cast<Extended>(alpha)) * 8.0_ext));
    }
    known[1] = known[0];
    known[0] = {theta, offsets};
    return known[0].second;
}

} // namespace

void TfrmMain::ClearStrip()
{
    imgPaint->Canvas()->Brush.Color = Color();
    imgPaint->Canvas()->FillRect(Rect(0, 0, imgPaint->Width(), imgPaint->Height()));
}

void TfrmMain::PlaceBoat(double s)
{
    imgLod->SetLeft(motion::BoatLeft(ClientWidth(), s, stripScale[scaleSet], imgLod->Width()));
}

Extended TfrmMain::AbsValue(double x)
{
    return motion::AbsValue(x);
}

Extended TfrmMain::VectorLength(const TDoublePoint& d)
{
    const double sum = static_cast<double>(static_cast<Extended>(d.x) * d.x + static_cast<Extended>(d.y) * d.y);
    return Sqrt(static_cast<Extended>(sum));
}

void TfrmMain::DrawArrow(TCanvas* canvas, TPoint from, TPoint to)
{
    canvas->Pen.Width = 2;
    canvas->MoveTo(from.x, from.y);
    canvas->LineTo(to.x, to.y);

    const TDoublePoint d(to.x - from.x, to.y - from.y);
    if (VectorLength(d) == 0)
        return;
    canvas->Pen.Style = psClear;

    double base;
    if (d.x == 0)
        base = 1.5707963267948966;
    else
        base = static_cast<double>(ArcTan(AbsValue(d.y / d.x)));

    // The direction, clockwise on screen from +x, in [0, 2π).
    double theta;
    if (d.x >= 0 && d.y >= 0)
        theta = base;
    else if (d.x <= 0 && d.y >= 0)
        theta = static_cast<double>(static_cast<Extended>(3.141592653589793) - base);
    else if (d.x <= 0 && d.y <= 0)
        theta = static_cast<double>(static_cast<Extended>(3.141592653589793) + base);
    else
        theta = static_cast<double>(static_cast<Extended>(6.283185307179586) - base);

    const std::array<TPoint, 3>& head = HeadOffsets(theta);
    TPoint corners[3];
    for (int i = 0; i < 3; i++)
        corners[i] = TPoint(to.x + head[i].x, to.y + head[i].y);
    canvas->Brush.Color = clBlack;
    canvas->Polygon(corners);
    canvas->Pen.Style = psSolid;
}
