// The application object in the browser. The page's own event loop runs
// the program: Run shows the main form and returns, and the quit message
// ends the page's program (timers and sound stop, the page stays black).
#pragma once

#include "platform/Forms.h"

#include <memory>
#include <new>

class TApplication : public TComponent, public FormHost {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();
    bool Initialized() const { return initialized_; }

    const String& Title() const override { return title_; }
    void SetTitle(const String& title);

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
    void FormDestroyed(TForm* form) override { if (mainForm_ == form) mainForm_ = nullptr; }
    void Run();
    void Terminate() override;
    bool Terminated() const { return terminated_; }

    void ShowException(const Exception* e);
    void HandleException(TObject* sender);
    std::function<void(TObject* sender, const Exception& e)> OnException;

    void Finalize();

private:
    void FormCreated(TForm* form);
    String title_;
    TForm* mainForm_ = nullptr;
    bool initialized_ = false;
    bool terminated_ = false;
};

extern TApplication* Application;

// Gives the page the accessible names and roles of the controls a form owns.
void DescribeForPage(TComponent* owner);

int ProgramEntry();
