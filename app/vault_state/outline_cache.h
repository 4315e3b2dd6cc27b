#pragma once
// The outline panel's headings of the note in front and the note and edit they were built for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/tabs/tab_groups.h"

namespace tavrik {

struct OutlineEntry {
    std::string title;
    std::size_t line = 0;  // 0-based
    std::uint8_t level = 1;
    friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};

struct OutlineCache {
    std::optional<std::vector<OutlineEntry>> entries;
    TabId tab = 0;
    std::uint64_t edit_version = 0;
};

}  // namespace tavrik
