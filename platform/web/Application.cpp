#include "platform/Application.h"
#include "platform/web/Controls.h"
#include "platform/web/Application.h"

#include "platform/Accessibility.h"
#include "platform/MMSystem.h"
#include "platform/Trace.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <vector>

void TApplication::Initialize()
{
    if (native_->initialized)
        return;
    native_->initialized = true;
    platform::InstallAccessibility();
}

void TApplication::SetTitle(const String& title) { title_ = title; }

void TApplication::FormCreated(TForm* form)
{
    form->AfterConstruction();
    DescribeForPage(form);
}

void TApplication::Run()
{
    // The page's own loop delivers the events from here on.
    if (mainForm_ && !native_->terminated)
        mainForm_->Show();
    // What the forms drew while they were made is shown now.
    ShowChanges();
    web::MarkFirstFrame();
}

void TApplication::Terminate()
{
    if (native_->terminated)
        return;
    native_->terminated = true;
    // The program ends as the desktop's does: every timer and the sound
    // stop, the forms go, the black page stays.
    PlaySoundA(nullptr, nullptr, SND_SYNC);
    web::EndPage();
}

void TApplication::ShowException(const Exception* e)
{
    std::fprintf(stderr, "%s: %s\n", title_.c_str(), e ? e->Message.c_str() : "");
}

void PostQuitMessage(int /*exitCode*/)
{
    if (Application)
        Application->Terminate();
}

// The page's inspection entry (Module.kvTrace): the state of the named
// controls, comma separated, as the desktop's trace tool writes it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kv_trace(const char* names)
{
    std::vector<String> list;
    String name;
    for (const char* c = names; c && *c; ++c) {
        if (*c == ',') {
            list.push_back(name);
            name.clear();
        } else {
            name += *c;
        }
    }
    if (!name.empty())
        list.push_back(name);
    static String line;
    line = platform::TraceOf(Application, list);
    return line.c_str();
}
