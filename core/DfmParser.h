// Parser for form descriptions in the component library's text style:
//
//   object Name: TClass
//     Property = value
//     object Child: TOtherClass
//       ...
//     end
//   end
//
// Plain C++ over a string; it knows nothing of classes or properties. The
// loader gives meaning to the tree and reports what it cannot apply.
#pragma once

#include "core/SysUtils.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace core {

struct DfmValue {
    enum class Kind { Integer, Float, String, Identifier, Set, Binary };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    double real = 0.0;
    String text;                    // String (UTF-8) and Identifier
    std::vector<String> items;      // Set
    std::vector<std::uint8_t> data; // Binary
    int line = 0;
};

struct DfmProperty {
    String name; // may be dotted: Font.Name
    DfmValue value;
    int line = 0;
};

struct DfmObject {
    String name;
    String className;
    int line = 0;
    std::vector<DfmProperty> properties; // in stored order
    std::vector<DfmObject> children;     // in stored order
};

// Throws EReadError "<source>, line N: <problem>".
DfmObject ParseDfm(std::string_view text, const String& source);

} // namespace core
