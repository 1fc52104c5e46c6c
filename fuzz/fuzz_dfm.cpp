// libFuzzer entry over the form-description parser: any text either parses
// or is refused with EReadError naming a line inside the text.
#include "core/DfmParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(const core::DfmObject& o, int lines)
{
    if (o.line < 1 || o.line > lines || o.name.empty() || o.className.empty())
        std::abort();
    for (const auto& p : o.properties)
        if (p.line < 1 || p.line > lines)
            std::abort();
    for (const auto& c : o.children)
        Check(c, lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    try {
        Check(core::ParseDfm(text, "FUZZ"), lines);
    } catch (const EReadError& e) {
        if (e.Message.rfind("FUZZ, line ", 0) != 0)
            std::abort();
    }
    return 0;
}
