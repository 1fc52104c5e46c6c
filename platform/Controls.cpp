/*
 * Holds the state of controls and carries each change to the screen. A setter drops a value that
 * is already set, stores a new one and calls a virtual hook; a windowed control's hook passes it
 * to its Qt widget, a windowless control's hook asks the parent to repaint the area. Fonts and
 * colours run down the parent tree until a child has its own. A parent also paints its windowless
 * children and turns its own mouse events into their clicks and cursors. Changes of caption, state
 * and value go to the accessibility observer if one is set.
 */
#include "platform/Controls.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <unordered_map>

namespace {

// Maps each attached widget to its control. FromHandle only compares the pointer and does not
// follow it, so a handle that is not in the map gives null.
std::unordered_map<QWidget*, TWinControl*>& LiveWidgets()
{
    static std::unordered_map<QWidget*, TWinControl*> widgets;
    return widgets;
}

// Null until an observer is installed, so each use tests it first. The observer is not owned here.
AccessibilityObserver* g_accessibility = nullptr;

Qt::CursorShape ToQtCursor(TCursor cursor)
{
    return cursor == crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

} // namespace

TWinControl* TWinControl::FromHandle(HWND handle)
{
    const auto it = LiveWidgets().find(static_cast<QWidget*>(handle));
    return it == LiveWidgets().end() ? nullptr : it->second;
}

void SetAccessibilityObserver(AccessibilityObserver* observer)
{
    g_accessibility = observer;
}

// ---- TControl --------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    // A change made to the font directly ends the following of the parent's font.
    // ParentFontChanged moves this handler aside so that an inherited font does not count as such
    // a change.
    font_.OnChange = [this] {
        parentFont_ = false;
        FontChanged();
    };
}

TControl::~TControl()
{
    // The handler captures this control, so it goes before the font it belongs to is destroyed.
    font_.OnChange = nullptr;
    if (g_accessibility)
        g_accessibility->ControlDestroyed(this);
    if (parent_) {
        // Without this, a control destroyed between press and release would leave HostEvent
        // holding a dangling pointer.
        if (parent_->pressed_ == this)
            parent_->pressed_ = nullptr;
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (Visible() && dynamic_cast<TGraphicControl*>(this))
            parent_->InvalidateRect(BoundsRect());
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    // Kept because a windowless control must have its old area repainted as well as its new one.
    const QRect old = BoundsRect();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged(old);
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    VisibleChanged();
    if (g_accessibility)
        g_accessibility->StateChanged(this);
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    EnabledChanged();
    if (g_accessibility)
        g_accessibility->StateChanged(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    // The old parent is asked to repaint while the control still belongs to it; nothing else would
    // erase the picture left there.
    if (parent_) {
        if (dynamic_cast<TGraphicControl*>(this) && visible_)
            parent_->InvalidateRect(BoundsRect());
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        // A newly parented control takes over font and colour at once, unless it has its own.
        ParentFontChanged();
        ParentColorChanged();
    }
}

void TControl::ParentFontChanged()
{
    if (!parent_ || !parentFont_)
        return;
    // With the handler in place, copying the parent's font could clear parentFont_ and the control
    // would stop following. FontChanged is therefore called by hand, once the handler is back.
    auto keep = std::move(font_.OnChange);
    font_.Assign(*parent_->Font());
    font_.OnChange = std::move(keep);
    FontChanged();
}

void TControl::ParentColorChanged()
{
    if (!parent_ || !parentColor_)
        return;
    color_ = parent_->Color();
    ColorChanged();
}

void TControl::SetCaption(const String& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    TextChanged();
    if (g_accessibility)
        g_accessibility->CaptionChanged(this);
}

void TControl::AccessibleValueChanged()
{
    if (g_accessibility)
        g_accessibility->ValueChanged(this);
}

void TControl::SetColor(TColor color)
{
    // Cleared even when the colour is the same: a child that is white like its parent and is then
    // set to white stays white when the parent turns grey.
    parentColor_ = false;
    if (color == color_)
        return;
    color_ = color;
    ColorChanged();
}

void TControl::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    using namespace platform;
    // Properties take effect in the order they are stored. A ParentColor of True copies the
    // parent's colour at once, over a Color read earlier, while a Color read later ends the
    // following again.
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
    else if (n == "Font.Color") font_.SetColor(ColorValue(p, ctx)); else if (n == "ParentColor") {
        parentColor_ = BoolValue(p, ctx);
        ParentColorChanged();
    } else if (n == "ParentFont") {
        parentFont_ = BoolValue(p, ctx);
        ParentFontChanged();
    } else if (n == "Font.Charset") {
        const String cs = IdentValue(p, ctx);
        // The charset is only checked against the accepted names; nothing is stored.
        if (cs != "DEFAULT_CHARSET" && cs != "ANSI_CHARSET" && cs != "EASTEUROPE_CHARSET")
            ctx.Fail(p.line, "unsupported charset '" + cs + "'");
    } else if (n == "Font.Height") font_.SetHeight(IntValue(p, ctx));
    else if (n == "Font.Size") font_.SetSize(IntValue(p, ctx));
    else if (n == "Font.Name") font_.SetName(StringValue(p, ctx));
    else if (n == "Font.Style") {
        if (p.value.kind != DfmValue::Kind::Set) ctx.Fail(p.line, "Font.Style needs a set");
        // Starts with no style set, so the stored set replaces the font's style as a whole:
        // [fsBold] also removes an italic.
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

// ---- TGraphicControl -------------------------------------------------------

void TGraphicControl::Invalidate()
{
    // A windowless control has no widget to update, so the parent repaints its rectangle.
    if (Parent() && Visible())
        Parent()->InvalidateRect(BoundsRect());
}

void TGraphicControl::BoundsChanged(const QRect& old)
{
    // Moved from x = 0 to x = 50, a control 10 wide needs both 0 to 9 and 50 to 59 repainted.
    if (Parent() && Visible()) {
        Parent()->InvalidateRect(old);
        Parent()->InvalidateRect(BoundsRect());
    }
}

void TGraphicControl::VisibleChanged()
{
    // Visible() is not tested, because visible_ has already changed: a control just hidden still
    // has to be erased.
    if (Parent())
        Parent()->InvalidateRect(BoundsRect());
}

// ---- TWinControl -----------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    // Children still alive lose this parent before the widget goes, so Qt
    // never deletes a widget that a component owns.
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
    if (Parent()) {
        auto& tabs = Parent()->tabList_;
        // The tab list holds plain pointers, so the parent must forget this control before it is
        // gone.
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    }
    if (widget_) {
        // The map entry goes before the widget, so FromHandle cannot find a control whose widget
        // is being deleted.
        LiveWidgets().erase(widget_.data());
        if (auto* bridge = dynamic_cast<ControlBridge*>(widget_.data()))
            bridge->Detach();
        delete widget_.data();
    }
}

void TWinControl::AttachWidget(QWidget* widget)
{
    // Call this before SetParent, which puts a control into its parent's widget and tab list only
    // if it already has a widget. Bounds and font set earlier are passed on here.
    widget_ = widget;
    LiveWidgets()[widget] = this;
    widget->setGeometry(left_, top_, width_, height_);
    widget->setFont(font_.ToQFont());
}

void TWinControl::SetParent(TWinControl* parent)
{
    if (parent == Parent())
        return;
    if (Parent()) {
        // Done while Parent() still gives the old parent; TControl::SetParent replaces it.
        auto& tabs = Parent()->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    }
    TControl::SetParent(parent);
    if (!widget_)
        return;
    widget_->setParent(parent ? parent->widget_.data() : nullptr);
    // Qt hides a widget when its parent changes and may move it, so geometry and visibility are
    // set again. Without a parent it stays hidden, as showing it would open a window of its own.
    widget_->setGeometry(left_, top_, width_, height_);
    if (parent) {
        parent->tabList_.push_back(this);
        FillBackgroundFromParent();
        widget_->setVisible(visible_);
    }
}

void TWinControl::FillBackgroundFromParent()
{
    if (!widget_ || !Parent())
        return;
    QPalette palette = widget_->palette();
    // The background takes the parent's colour, not the control's own, so the area around what the
    // widget draws blends in with the parent.
    palette.setColor(QPalette::Window, ToQColor(Parent()->Color()));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
}

void TWinControl::Invalidate()
{
    if (widget_)
        widget_->update();
}

void TWinControl::InvalidateRect(const QRect& rect)
{
    if (widget_)
        widget_->update(rect);
}

void TWinControl::BoundsChanged(const QRect&)
{
    if (widget_)
        widget_->setGeometry(left_, top_, width_, height_);
}

void TWinControl::VisibleChanged()
{
    // A widget without a parent would appear as a separate window. The stored flag is applied when
    // SetParent gives it one.
    if (widget_ && Parent())
        widget_->setVisible(visible_);
}

void TWinControl::EnabledChanged()
{
    if (widget_)
        widget_->setEnabled(enabled_);
}

void TWinControl::FontChanged()
{
    if (widget_)
        widget_->setFont(font_.ToQFont());
    // Children with their own font ignore the call; the others copy the font and pass it on to
    // their children in turn.
    for (TControl* child : controls_)
        child->ParentFontChanged();
    Invalidate();
}

void TWinControl::ColorChanged()
{
    for (TControl* child : controls_) {
        child->ParentColorChanged();
        // Done for windowed children with a colour of their own too, since their background comes
        // from this control either way.
        if (auto* windowed = dynamic_cast<TWinControl*>(child))
            windowed->FillBackgroundFromParent();
    }
    Invalidate();
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& tabs = Parent()->tabList_;
    // A control missing from the list, having had no widget when it was parented, gives the list's
    // length.
    return static_cast<int>(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (!Parent() || order < 0)
        return;
    auto& tabs = Parent()->tabList_;
    // The position counts without the control itself. In A, B, C, moving A to 2 leaves B, C and
    // gives B, C, A; an order of 9 is cut to the end and gives the same.
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    tabs.insert(tabs.begin() + std::min<size_t>(static_cast<size_t>(order), tabs.size()), this);
    Parent()->ApplyTabOrder();
}

void TWinControl::ApplyTabOrder()
{
    QWidget* previous = nullptr;
    for (TWinControl* c : tabList_) {
        // A skipped control leaves previous as it was, so with B unable to take the focus, A is
        // linked straight to C.
        if (!c->widget_ || c->widget_->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, c->widget_);
        previous = c->widget_;
    }
}

bool TWinControl::Focused() const
{
    return widget_ && widget_->hasFocus();
}

void TWinControl::SetFocus()
{
    if (widget_)
        widget_->setFocus(Qt::OtherFocusReason);
}

TGraphicControl* TWinControl::GraphicControlAt(const QPoint& pos) const
{
    // Searched from the end, the reverse of the painting order, so the control drawn on top is
    // found first. A disabled one is returned too and covers those beneath it.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        auto* g = dynamic_cast<TGraphicControl*>(*it);
        if (g && g->Visible() && g->BoundsRect().contains(pos))
            return g;
    }
    return nullptr;
}

void TWinControl::PaintControls(QPainter& painter, const QRegion& region)
{
    for (TControl* c : controls_) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible())
            continue;
        const QRect bounds = g->BoundsRect();
        if (!region.intersects(bounds))
            continue;
        painter.save();
        // The region is in the parent's coordinates, so the clip is set before the translation.
        // After that a control at (20, 10) paints from its own (0, 0).
        painter.setClipRegion(region & bounds);
        painter.translate(bounds.topLeft());
        // An exception from Paint is caught inside, so restore is reached and the next control
        // gets a painter in its proper state.
        InvokeHandler([&] { g->Paint(painter); });
        painter.restore();
    }
}

bool TWinControl::WidgetEvent(QEvent*, const std::function<bool()>& base)
{
    return base();
}

bool TWinControl::HostEvent(QEvent* event, const std::function<bool()>& base)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press; taking it as a press lets both clicks
    // of a quick pair count.
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            TGraphicControl* g = GraphicControlAt(me->position().toPoint());
            // A press on a disabled control is dropped and does not fall through to the control
            // beneath.
            pressed_ = (g && g->Enabled()) ? g : nullptr;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && pressed_) {
            TGraphicControl* g = pressed_;
            // Emptied before the click runs, so mouse events delivered during its handler find no
            // press pending.
            pressed_ = nullptr;
            // A windowless control captures the mouse while pressed: the
            // click counts only if it is released over the same control.
            if (g->BoundsRect().contains(me->position().toPoint()))
                g->Click();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Qt sends moves without a button held only if the widget has mouse tracking on. Over no
        // windowless control, the window's own cursor applies.
        TGraphicControl* g = GraphicControlAt(me->position().toPoint());
        const Qt::CursorShape shape = ToQtCursor(g ? g->Cursor : Cursor);
        if (widget_ && widget_->cursor().shape() != shape)
            widget_->setCursor(shape);
        break;
    }
    default:
        break;
    }
    return base();
}

void TWinControl::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    if (p.name == "TabOrder") SetTabOrder(platform::IntValue(p, ctx));
    else if (p.name == "TabStop") {
        TabStop = platform::BoolValue(p, ctx);
        // With ClickFocus the Tab key passes over the control, but a mouse click still gives it
        // the focus.
        if (widget_ && !TabStop) widget_->setFocusPolicy(Qt::ClickFocus);
    } else TControl::SetProperty(p, ctx);
}
