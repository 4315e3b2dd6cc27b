#pragma once
// The bytes two texts share at their start and at their end, cut only between characters, so
// an edit can be made of the middle alone.

#include <cstddef>
#include <string_view>

namespace tavrik {

struct CommonEnds {
    std::size_t prefix = 0;  // bytes equal at the start of both
    std::size_t suffix = 0;  // bytes equal at the end of both, not overlapping the prefix
};

// The longest common prefix and suffix of `a` and `b` in bytes, backed off so that neither
// ends inside a UTF-8 sequence of either text.
CommonEnds common_utf8_ends(std::string_view a, std::string_view b);

}  // namespace tavrik
