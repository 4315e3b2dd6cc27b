#pragma once
// A data file built into the program: its path relative to its source folder and its text.

#include <string_view>

namespace tavrik {

struct EmbeddedFile {
    std::string_view path;
    std::string_view text;
};

}  // namespace tavrik
