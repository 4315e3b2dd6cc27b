#pragma once
// The outline panel's headings of the note in front and the note and edit they were built for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/tabs/tab_groups.h"

namespace tavrik {

struct OutlineHeading {
    std::string title;
    std::size_t line = 0;  // 0-based
    std::uint8_t level = 1;
    friend bool operator==(const OutlineHeading&, const OutlineHeading&) = default;
};

struct OutlineCache {
    std::optional<std::vector<OutlineHeading>> entries;
    TabId tab = 0;
    std::uint64_t edit_version = 0;
};

}  // namespace tavrik
