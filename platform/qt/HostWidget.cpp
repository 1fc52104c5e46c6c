/*
 * Creates parentless widgets that forward events to their control.
 */
#include "platform/qt/HostWidget.h"

#include <QWidget>

QWidget* CreateHostWidget(TWinControl* control)
{
    auto* w = new Bridged<QWidget>(control);
    // Without this, moves arrive only while a button is held.
    w->setMouseTracking(true);
    return w;
}
