// The application object's start and end where its forms are parts of one
// window, the browser's and Windows' (platform/OneWindow.h): the page's or
// the process's own, made by the entry and kept to its end.
#include "platform/OneWindow.h"

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr), native_(std::make_unique<Native>())
{
    Application = this;
    SetFormHost(this);
    SetHandlerExceptionSink([this] { HandleException(this); });
}

TApplication::~TApplication()
{
    // A handler's exception from here on would be shown by an object gone.
    SetHandlerExceptionSink(nullptr);
    SetFormHost(nullptr);
    if (Application == this)
        Application = nullptr;
}

bool TApplication::Initialized() const { return native_->initialized; }

void TApplication::Finalize()
{
    DestroyComponents();
    mainForm_ = nullptr;
}
