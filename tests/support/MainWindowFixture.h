// The two windows as the program creates them.
#pragma once

#include "Testing.h"
#include "app/Back.h"
#include "main/Main.h"

#include <QTest>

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
    // One animation step, as a tick of tmrMain delivers it.
    void Tick() { f->tmrMainTimer(f->tmrMain); }
    void Click(TButton* b) { QTest::mouseClick(b->Widget(), Qt::LeftButton); }

    TfrmMain* f = nullptr;
};
