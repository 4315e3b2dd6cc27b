#pragma once
// Upper-casing of the letters a to z alone, for names and words compared the ASCII way; other
// bytes, UTF-8 ones included, are kept.

#include <string>
#include <string_view>

namespace tavrik {

inline std::string ascii_uppercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace tavrik
