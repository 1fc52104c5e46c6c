/*
 * Shows a picture in a control of its own and turns window messages into enter, leave and click
 * events. The picture object is created in the constructor, kept for the control's whole life and
 * deleted with it; new images are loaded into it. WndProc tracks whether the pointer is inside
 * through mouseOutside, so a run of move messages raises one enter event. SetProperty fills the
 * same fields from a form description.
 */
#include "HoverImage.h"

namespace {
const RegisterClassOf<THoverImage> registerHoverImage("THoverImage");
}

THoverImage::THoverImage(TComponent* Owner) : TCustomControl(Owner)
{
    mouseOutside = true;
    FPicture = new TPicture();
    FOnClick = nullptr;
    FOnMouseEnter = nullptr;
    FOnMouseLeave = nullptr;
}

THoverImage::~THoverImage()
{
    delete FPicture;
    FPicture = nullptr;
}

void THoverImage::SizeToPicture()
{
    SetWidth(FPicture->Width());
    SetHeight(FPicture->Height());
    // The fallback to 30 by 30 needs both dimensions to be zero; a control of 0 by 20 keeps that
    // size.
    if (Height() == 0 && Width() == 0) {
        SetWidth(30);
        SetHeight(30);
    }
}

void THoverImage::SetPicture(TPicture* Value)
{
    FPicture->Assign(Value);
    // The size is taken after Assign, since SizeToPicture reads the dimensions of FPicture.
    if (FAutoSize)
        SizeToPicture();
    Invalidate();
}

void THoverImage::SetAutoSize(bool Value)
{
    // Switching it off keeps the size the control has at that moment.
    FAutoSize = Value;
    if (FAutoSize)
        SizeToPicture();
}

void THoverImage::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
        if (mouseOutside) {
            if (FOnMouseEnter)
                FOnMouseEnter(this);
            mouseOutside = false;
            // Leave tracking is one-shot: Windows cancels it once WM_MOUSELEAVE is sent. It is
            // therefore requested again on each entry, or later leaves would go unreported and
            // mouseOutside would stay false.
            TRACKMOUSEEVENT tme;
            tme.cbSize = sizeof(TRACKMOUSEEVENT);
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = Handle();
            tme.dwHoverTime = HOVER_DEFAULT;
            TrackMouseEvent(&tme);
        }
        break;
    case WM_LBUTTONUP:
        if (FOnClick)
            FOnClick(this);
        break;
    case WM_MOUSELEAVE:
        if (FOnMouseLeave)
            FOnMouseLeave(this);
        mouseOutside = true;
        break;
    }
    // Every message still reaches the base class, after the event handlers have run.
    TCustomControl::WndProc(Message);
}

void THoverImage::Paint()
{
    Canvas()->Draw(0, 0, FPicture->Graphic());
}

void THoverImage::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    if (p.name == "OnClick") FOnClick = ctx.NotifyHandler(p);
    else if (p.name == "OnMouseEnter") FOnMouseEnter = ctx.NotifyHandler(p);
    else if (p.name == "OnMouseLeave") FOnMouseLeave = ctx.NotifyHandler(p);
    else if (p.name == "AutoSize") SetAutoSize(platform::BoolValue(p, ctx));
    else if (p.name == "Picture.Resource") {
        // Read into the owned picture in place: no resize, no repaint.
        try {
            FPicture->LoadFromResource(platform::StringValue(p, ctx));
        } catch (const EInvalidGraphic& e) {
            // An unusable graphic is reported against the line of its property; other exceptions
            // pass through.
            ctx.Fail(p.line, e.Message);
        }
    } else TCustomControl::SetProperty(p, ctx);
}

namespace Hoverimage {
void Register()
{
    RegisterComponents("Additional", {"THoverImage"});
}
} // namespace Hoverimage
