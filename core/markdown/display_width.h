#pragma once
// Columns a text takes in a fixed-width font: East Asian Width for a non-East-Asian context,
// with emoji sequences counted as one two-column emoji.

#include <cstddef>
#include <string_view>

namespace tavrik {

std::size_t display_width(std::string_view text);

}  // namespace tavrik
