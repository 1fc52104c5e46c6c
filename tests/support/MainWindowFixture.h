// The backdrop and the main window as the program creates them.
#pragma once

#include "Testing.h"
#include "main/Back.h"
#include "main/Main.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        appClosing = 0;
        g_handlerExceptions.clear();
        Application->CreateForm(frmBack);
        Application->CreateForm(frmMain);
        f = frmMain;
    }
    void TearDown() override
    {
        delete frmMain;
        frmMain = nullptr;
        delete frmBack;
        frmBack = nullptr;
        appClosing = 0;
        EXPECT_TRUE(g_handlerExceptions.empty()) << g_handlerExceptions.front();
    }
    // The message loop's first step: the backdrop is shown and hands the
    // activation on to the main window.
    void ShowLikeTheProgram()
    {
        frmBack->Show();
        Pump();
    }
    // The main window as the screen shows it: its part of the window it is
    // hosted in, from the back buffer as the event loop left it.
    QImage ShownOnScreen() const
    {
        QWidget* window = WidgetOf(f)->window();
        const QPoint at = WidgetOf(f)->mapTo(window, QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), WidgetOf(f)->width(), WidgetOf(f)->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // One animation step, as a tick of tmrMain delivers it.
    void Tick() { f->tmrMainTimer(f->tmrMain); }
    void Click(TButton* b) { QTest::mouseClick(WidgetOf(b), Qt::LeftButton); }

    TfrmMain* f = nullptr;
};
