// The interface the program includes. What every backend shares is
// declared here; each backend declares the form itself.
#pragma once

#include "platform/Controls.h"
#include "platform/FormLoader.h"

class TForm;

// What a form asks of the application that owns it. The application object
// implements it and registers itself, so forms need not know it.
class FormHost {
public:
    virtual ~FormHost() = default;
    virtual const String& Title() const = 0;
    virtual TForm* MainForm() const = 0;
    virtual void FormDestroyed(TForm* form) = 0;
    // Ends the message loop.
    virtual void Terminate() = 0;
};
void SetFormHost(FormHost* host);

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poScreenCenter };

#if defined(KVARLET_WEB)
#include "platform/web/Forms.h"
#else
#include "platform/qt/Forms.h"
#endif
