#pragma once
// The outline panel's headings of the note in front and the note and edit they were built for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/process/tabs/tab_groups.h"
#include "ui/shell/panels/outline_heading.h"

namespace tavrik {

struct OutlineCache {
    std::optional<std::vector<OutlineHeading>> entries;
    TabId tab = 0;
    std::uint64_t edit_version = 0;
};

}  // namespace tavrik
