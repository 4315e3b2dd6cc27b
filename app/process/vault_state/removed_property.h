#pragma once
// A property removed from a note, kept so a notice can bring it back.

#include <cstddef>
#include <cstdint>

#include "app/process/tabs/tab_groups.h"
#include "core/markdown/properties.h"

namespace tavrik {

// A property taken out of a note, kept so a notice can bring it back.
struct RemovedProperty {
    Property property;
    std::uint64_t id = 0;
    TabId note_tab = 0;
    std::size_t position = 0;
};

}  // namespace tavrik
