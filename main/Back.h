// The black backdrop behind the main window.
#pragma once

#include "platform/Vcl.h"

#include <cstdint>

// Set once the program is closing; the backdrop then stops bringing the
// main window back.
extern std::int32_t appClosing;

class TfrmBack : public TForm {
public:
    void FormActivate(TObject* Sender);
    explicit TfrmBack(TComponent* Owner);
};

extern TfrmBack* frmBack;
