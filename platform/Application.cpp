// What the application object does alike on every backend.
#include "platform/Application.h"

void TApplication::HandleException(TObject* sender)
{
    // The exception in flight; one that is no Exception shows with no text.
    try {
        throw;
    } catch (const Exception& e) {
        if (OnException) OnException(sender, e);
        else ShowException(&e);
    } catch (...) {
        const Exception blank{String()};
        if (OnException) OnException(sender, blank);
        else ShowException(&blank);
    }
}
