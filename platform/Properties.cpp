// The form description's properties, read the same way on every backend:
// each class takes the ones it knows and hands the rest to its base.
#include "platform/Classes.h"
#include "platform/ComCtrls.h"
#include "platform/Controls.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

// Derived classes pass on the names they do not handle themselves, and what is unknown here goes
// on to TComponent. A name that a derived class takes never arrives, so its handling there
// replaces the one here.
void TControl::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    using namespace platform;
    const String& n = p.name;
    if (n == "Left") SetLeft(IntValue(p, ctx));
    else if (n == "Top") SetTop(IntValue(p, ctx));
    else if (n == "Width") SetWidth(IntValue(p, ctx));
    else if (n == "Height") SetHeight(IntValue(p, ctx));
    else if (n == "Visible") SetVisible(BoolValue(p, ctx));
    else if (n == "Enabled") SetEnabled(BoolValue(p, ctx));
    else if (n == "Caption") SetCaption(StringValue(p, ctx));
    else if (n == "Hint") Hint = StringValue(p, ctx);
    else if (n == "Cursor") {
        const String c = IdentValue(p, ctx);
        if (c == "crHandPoint") Cursor = crHandPoint;
        else if (c == "crDefault") Cursor = crDefault;
        else if (c == "crArrow") Cursor = crArrow;
        else ctx.Fail(p.line, "unknown cursor '" + c + "'");
    } else if (n == "Color") SetColor(ColorValue(p, ctx));
    else if (n == "Font.Color") font_.SetColor(ColorValue(p, ctx));
    else if (n == "ParentColor") {
        // The flag is stored before the notification, so that ParentColorChanged sees the new
        // value; ParentFont below keeps the same order.
        parentColor_ = BoolValue(p, ctx);
        ParentColorChanged();
    } else if (n == "ParentFont") {
        parentFont_ = BoolValue(p, ctx);
        ParentFontChanged();
    } else if (n == "Font.Charset") {
        // The charset is only checked: the three accepted names leave font_ as it is, and another
        // one is reported with its line.
        const String cs = IdentValue(p, ctx);
        if (cs != "DEFAULT_CHARSET" && cs != "ANSI_CHARSET" && cs != "EASTEUROPE_CHARSET")
            ctx.Fail(p.line, "unsupported charset '" + cs + "'");
    } else if (n == "Font.Height") font_.SetHeight(IntValue(p, ctx));
    else if (n == "Font.Size") font_.SetSize(IntValue(p, ctx));
    else if (n == "Font.Name") font_.SetName(StringValue(p, ctx));
    else if (n == "Font.Style") {
        // The kind is checked first because the names are read from items, which belong to a set
        // value.
        if (p.value.kind != core::DfmValue::Kind::Set) ctx.Fail(p.line, "Font.Style needs a set");
        // Starts from a fresh style and hands it over once, after the loop, so the set replaces
        // the font's earlier style instead of adding to it. An empty set therefore clears styles
        // set before.
        TFontStyles style;
        for (const auto& item : p.value.items) {
            if (item == "fsBold") style.Bold = true;
            else if (item == "fsItalic") style.Italic = true;
            else if (item == "fsUnderline") style.Underline = true;
            else if (item == "fsStrikeOut") style.StrikeOut = true;
            else ctx.Fail(p.line, "unknown font style '" + item + "'");
        }
        font_.SetStyle(style);
    } else if (n == "OnClick") OnClick = ctx.NotifyHandler(p);
    else TComponent::SetProperty(p, ctx);
}

void TLabel::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    // Writes the field directly, so nothing is measured or resized at this point, whereas
    // Transparent goes through its setter.
    if (p.name == "AutoSize") autoSize_ = platform::BoolValue(p, ctx);
    else if (p.name == "Transparent") SetTransparent(platform::BoolValue(p, ctx));
    else TGraphicControl::SetProperty(p, ctx);
}

// Default and Cancel are accepted when False, which asks for nothing the button lacks, and have no
// effect then. True is reported with the property's name and line.
void TButton::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    if (p.name == "Default" || p.name == "Cancel") {
        if (platform::BoolValue(p, ctx)) ctx.Fail(p.line, p.name + " buttons are not supported");
    } else {
        TWinControl::SetProperty(p, ctx);
    }
}

void TTrackBar::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    using platform::IntValue;
    const String& n = p.name;
    if (n == "Min") SetMin(IntValue(p, ctx));
    else if (n == "Max") SetMax(IntValue(p, ctx));
    else if (n == "Position") SetPosition(IntValue(p, ctx));
    else if (n == "Frequency") SetFrequency(IntValue(p, ctx));
    else if (n == "PageSize") SetPageSize(IntValue(p, ctx));
    else if (n == "LineSize") SetLineSize(IntValue(p, ctx));
    else if (n == "SelStart" || n == "SelEnd") {
        // Zero means no selection and passes without being stored; another value is reported.
        if (IntValue(p, ctx) != 0) ctx.Fail(p.line, "selection ranges are not supported");
    } else if (n == "Orientation" || n == "TickMarks" || n == "TickStyle") {
        // The three properties share one check and store nothing, as the slider has a single form.
        // "trHorizontal", "tmBottomRight" and "tsAuto" pass without effect, while "trVertical",
        // for example, matches none of them and is reported.
        const String v = platform::IdentValue(p, ctx);
        if (v != "trHorizontal" && v != "tmBottomRight" && v != "tsAuto")
            ctx.Fail(p.line, "only horizontal sliders with automatic ticks below are supported, not " + v);
    } else if (n == "OnChange") OnChange = ctx.NotifyHandler(p);
    else TWinControl::SetProperty(p, ctx);
}

void TImage::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    if (p.name == "AutoSize") SetAutoSize(platform::BoolValue(p, ctx));
    else if (p.name == "Picture.Resource") {
        const String name = platform::StringValue(p, ctx);
        // A picture that cannot be used raises EInvalidGraphic, which knows nothing of the form
        // description. Catching it here adds the property's line to the message; exceptions of
        // other types pass through.
        try {
            picture_.LoadFromResource(name);
        } catch (const EInvalidGraphic& e) {
            ctx.Fail(p.line, e.Message);
        }
    } else if (p.name == "Stretch" || p.name == "Center" || p.name == "Transparent" || p.name == "Proportional") {
        // As with the button's flags, False is accepted and ignored, and only True is reported.
        if (platform::BoolValue(p, ctx)) ctx.Fail(p.line, p.name + " pictures are not supported");
    } else TGraphicControl::SetProperty(p, ctx);
}

// The outline and the fill are set part by part, each style limited to solid or clear. Shape
// itself is checked but not stored, since a rectangle is the only form there is.
void TShape::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    using namespace platform;
    if (p.name == "Brush.Color") Brush.Color = ColorValue(p, ctx);
    else if (p.name == "Brush.Style") {
        const String s = IdentValue(p, ctx);
        if (s == "bsSolid") BrushStyle = bsSolid;
        else if (s == "bsClear") BrushStyle = bsClear;
        else ctx.Fail(p.line, "unsupported brush style '" + s + "'");
    } else if (p.name == "Pen.Color") Pen.Color = ColorValue(p, ctx);
    else if (p.name == "Pen.Width") Pen.Width = IntValue(p, ctx);
    else if (p.name == "Pen.Style") {
        const String s = IdentValue(p, ctx);
        if (s == "psSolid") Pen.Style = psSolid;
        else if (s == "psClear") Pen.Style = psClear;
        else ctx.Fail(p.line, "unsupported pen style '" + s + "'");
    } else if (p.name == "Shape") {
        if (IdentValue(p, ctx) != "stRectangle") ctx.Fail(p.line, "only rectangles are supported");
    } else TGraphicControl::SetProperty(p, ctx);
    // Stands after the whole chain, so it also follows properties handed to the base class. A
    // branch added above needs no repaint call of its own as long as it does not return early.
    Invalidate();
}

// Hands unknown names straight to TComponent, as a timer is no control: a Left or Top given for it
// does not reach TControl's setters.
void TTimer::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    if (p.name == "Enabled") SetEnabled(platform::BoolValue(p, ctx));
    else if (p.name == "Interval") {
        // Read as a signed number so that a negative value can still be recognised. After the cast
        // to unsigned it would look like a huge interval: -1 becomes 4294967295 with 32-bit
        // integers.
        const int v = platform::IntValue(p, ctx);
        if (v < 0) ctx.Fail(p.line, "Interval must not be negative");
        SetInterval(static_cast<unsigned>(v));
    } else if (p.name == "OnTimer") OnTimer = ctx.NotifyHandler(p);
    else TComponent::SetProperty(p, ctx);
}
