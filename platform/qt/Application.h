// The desktop's state of the application object: the QApplication it
// starts.
#pragma once

#include "platform/Application.h"

#include <QApplication>

#include <memory>

struct TApplication::Native {
    std::unique_ptr<QApplication> qapp;
    bool running = false;
};
