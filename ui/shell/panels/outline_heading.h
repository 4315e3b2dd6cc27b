#pragma once
// One heading of a note as the outline lists it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrik {

struct OutlineHeading {
    std::string title;  // may be empty
    std::size_t line = 0;  // 0-based
    std::uint8_t level = 1;  // 1 to 6
    friend bool operator==(const OutlineHeading&, const OutlineHeading&) = default;
};

}  // namespace tavrik
