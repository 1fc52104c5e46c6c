// What a picture control does alike on every backend; the showing is the
// backend's.
#include "platform/ExtCtrls.h"

void TImage::PictureChanged()
{
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(left_, top_, picture_.Width(), picture_.Height());
    Invalidate();
}

void TImage::SetAutoSize(bool value)
{
    autoSize_ = value;
    if (autoSize_)
        PictureChanged();
}
