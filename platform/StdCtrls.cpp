// What a label does alike on every backend; the measuring is the backend's.
#include "platform/StdCtrls.h"

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    parentColor_ = true;
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    AdjustBounds();
}
