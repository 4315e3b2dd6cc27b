#pragma once
// A tag at the start of a palette query, as in "#work-notes and more words".

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tavrik {

// The larger of `start` and the byte length of the longest known tag the query begins with,
// compared after lower-casing both and followed in the query by its end or a space. A tag
// longer than the query, or whose length ends inside a character of the query, doesn't count.
std::size_t tag_prefix_length(std::span<const std::string> tags, std::string_view query, std::size_t start);

}  // namespace tavrik
