// The control tree in the browser: every control is one element of the
// page, placed in its parent's element at its own bounds. Windowless
// controls are stacked in creation order under their parent's windowed
// ones, as the program expects of them.
// Included by platform/Controls.h, after what every backend shares.
#pragma once

#include "core/Types.h"
#include "platform/Classes.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/Windows.h"
#include "platform/web/Dom.h"
#include "platform/web/Graphics.h"

#include <functional>
#include <vector>

// The browser's part of a control: the element that shows it, 0 until
// the control has a parent.
struct TControl::Native {
    web::Element element = 0;
};
inline web::Element ElementOf(const TControl* control) { return control->NativePart()->element; }
// Gives the control's element the control's font.
void ApplyFont(TControl& control);

// A control without a window of its own: an element stacked in creation
// order under every windowed sibling.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    HWND Handle() const { return const_cast<TWinControl*>(this); }
    static TWinControl* FromHandle(HWND handle);
    void SetParent(TWinControl* parent) override;

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop = true;
    bool Focused() const;
    virtual void SetFocus();
    void DropFocus();

    const std::vector<TControl*>& Controls() const { return controls_; }
    // The windowed children able to take the focus, in tab order.
    std::vector<TWinControl*> TabList() const;

    // Set by TrackMouseEvent, cleared when its one leave notification is sent.
    bool trackLeave = false;
    // A pointer or control event from the page (see Dom.cpp).
    virtual void PageEvent(int kind, int x, int y);

    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    void Loaded() override;

protected:
    void ApplyTabOrder();

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    int tabOrder_ = -1;
};

// Page event kinds, as Dom.cpp sends them.
enum PageEventKind { peClick = 1, peInput = 2, peMouseMove = 3, peMouseDown = 4, peMouseUp = 5, peMouseLeave = 6, peFocus = 7,
                     // a canvas's click, after its press and release were sent
                     peCanvasClick = 8 };
