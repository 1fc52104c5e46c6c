/*
 * Writes one text entry for each requested name, in the order asked, into a single line. Each name
 * starts a fresh recursive search from the root, and a null root gives every name a question mark.
 */
#include "platform/Trace.h"

#include "platform/Classes.h"
#include "platform/ExtCtrls.h"
#include "platform/Graphics.h"

#include <cstdio>

namespace platform {

namespace {

// Depth first, the root included; of duplicate names the first one met wins.
TComponent* Find(TComponent* root, const String& name)
{
    if (root->Name == name)
        return root;
    for (int i = 0; i < root->ComponentCount(); ++i)
        if (TComponent* found = Find(root->Components(i), name))
            return found;
    return nullptr;
}

} // namespace

String TraceOf(TComponent* root, std::span<const String> names)
{
    String line;
    for (const String& name : names) {
        if (!line.empty())
            line += ' ';
        line += name;
        TComponent* c = root ? Find(root, name) : nullptr;
        auto* control = dynamic_cast<TControl*>(c);
        // The cast also gives null for a component that is not a TControl, so it reads like a name
        // not found.
        if (!control) {
            line += '?';
            continue;
        }
        // An image with another kind of graphic, or none, falls through to place and caption.
        if (auto* image = dynamic_cast<TImage*>(control)) {
            if (const auto* bitmap = dynamic_cast<const TBitmap*>(image->Picture()->Graphic())) {
                char hash[64];
                std::snprintf(hash, sizeof hash, "=%dx%d#%016llx", bitmap->Width(), bitmap->Height(),
                              static_cast<unsigned long long>(HashOf(*bitmap)));
                line += hash;
                continue;
            }
        }
        line += '@' + std::to_string(control->Left()) + ',' + std::to_string(control->Top()) + '\'' + control->Caption() + '\'';
    }
    return line;
}

} // namespace platform
