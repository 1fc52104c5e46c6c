// Shared helpers of the Qt-based tests.
#pragma once

#include "platform/Vcl.h"
#include "platform/qt/Controls.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <vector>

// Messages of exceptions that escaped event handlers during the tests.
extern std::vector<String> g_handlerExceptions;

// The window's current look, as the screen would show it.
inline QImage Grab(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb Rgb(TColor c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A double click as the system delivers it: press, release, a double-click
// press, release. (QTest's own sends the double-click press alone.)
inline void DoubleClick(QWidget* w, QPoint pos)
{
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
}

// Lets queued events (repaints, posted leave messages) run.
inline void Pump()
{
    QApplication::processEvents();
    QApplication::processEvents();
}
