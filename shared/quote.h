#pragma once
// Names in messages stand between curly double quotes: “Plan.md”.

#include <string>
#include <string_view>

namespace tavrik {

inline std::string curly_quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 6);
    out += "\u201c";
    out += text;
    out += "\u201d";
    return out;
}

}  // namespace tavrik
