#pragma once
// A request to show pictures large over the window, kept in the record until the lightbox
// closes it. A new request replaces the previous one and starts the viewer over.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/layout/laid_line.h"

namespace tavrik {

struct LightboxRequest {
    std::vector<std::string> sources;  // picture sources, or one drawn block's source
    std::size_t index = 0;             // the one shown first
    std::optional<std::filesystem::path> folder;  // relative sources are read from here
    bool drawn_block = false;
    std::vector<note_layout::DrawnSource> drawn;  // the note's drawn blocks, `index` the one shown first
    friend bool operator==(const LightboxRequest&, const LightboxRequest&) = default;
};

}  // namespace tavrik
