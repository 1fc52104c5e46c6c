// The application object: start-up, the message loop and the exception
// box. Unlike the toolkits' own it does not quit when its last window
// closes (only the quit message ends the loop), never scales windows to
// the screen's resolution, and shows an exception that escapes a handler
// and goes on instead of letting it end the program. In the browser the
// page's own event loop runs the program: Run shows the main form and
// returns, and the quit message ends the page's program (timers and sound
// stop, the page stays black).
#pragma once

#include "platform/Forms.h"

#include <memory>
#include <new>

class TApplication : public TComponent, public FormHost {
public:
    TApplication();
    ~TApplication() override;

    // Starts the windowing system. Windows are never scaled to the screen's
    // resolution; point-sized fonts and metafiles follow its pixels per inch.
    void Initialize();
    bool Initialized() const;

    const String& Title() const override { return title_; }
    void SetTitle(const String& title);

    // Creates a form of class T into `reference`, which is assigned before
    // the constructor body runs; on failure it is null again and the
    // exception passes on. The first form created is the main form.
    template <class T> void CreateForm(T*& reference)
    {
        void* memory = ::operator new(sizeof(T));
        reference = static_cast<T*>(memory);
        T* form = nullptr;
        try {
            form = new (memory) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(memory);
            throw;
        }
        if (!mainForm_)
            mainForm_ = form;
        FormCreated(form);
    }

    TForm* MainForm() const override { return mainForm_; }
    // A form being destroyed stops being the main form.
    void FormDestroyed(TForm* form) override { if (mainForm_ == form) mainForm_ = nullptr; }
    // Shows the main form, then handles messages until the quit message.
    void Run();
    // Ends the message loop (posts the quit message).
    void Terminate() override;

    // The standard exception box: the title as caption, a stop icon, OK.
    void ShowException(const Exception* e);
    // Shows the exception being handled (call inside a catch block):
    // through OnException if assigned, else in the exception box.
    void HandleException(TObject* sender);
    std::function<void(TObject* sender, const Exception& e)> OnException;

    // Destroys the forms, newest first, then the windowing system: the
    // last step of the process's exit.
    void Finalize();

private:
    // The backend's own state (platform/qt/Application.h; the browser's
    // and Windows' in platform/OneWindow.h).
    struct Native;
    void FormCreated(TForm* form);
    std::unique_ptr<Native> native_;
    String title_;
    TForm* mainForm_ = nullptr;
};

extern TApplication* Application;

// The program's entry, called by the layer's start-up with the
// application object ready; its result is the exit code.
int ProgramEntry();
