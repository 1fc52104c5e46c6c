// The Qt widgets behind windowed controls. Every event goes to the control
// first (TWinControl::HandleEvent), which decides what Qt's own processing
// still does.
#pragma once

#include "platform/qt/Controls.h"

#include <QEvent>

// A Qt widget class whose events go to its control first (buttons, sliders).
template <class Base> class Bridged : public Base, public ControlBridge {
public:
    explicit Bridged(TWinControl* control) : ControlBridge(control) {}

protected:
    bool event(QEvent* e) override
    {
        return Forward(e, [this, e] { return Base::event(e); });
    }
};

// The plain window of TForm and TCustomControl.
QWidget* CreateHostWidget(TWinControl* control);
