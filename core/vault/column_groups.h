#pragma once
// Columns blocks of a note gathered from the per-line block roles of a parse: for every
// ":::columns" block its opening and closing lines and the line ranges of its columns.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/markdown/parsed_line.h"

namespace tavrik {

struct BlockItem {
    std::uint64_t first = 0;  // first content line, after the column opening line
    std::uint64_t end = 0;    // one past the last content line
    std::optional<std::uint8_t> width;  // share 1 to 100, when the opening line wrote one

    friend bool operator==(const BlockItem&, const BlockItem&) = default;
};

struct BlockGroup {
    std::vector<BlockItem> items;
    std::uint64_t open = 0;
    std::uint64_t close = 0;

    friend bool operator==(const BlockGroup&, const BlockGroup&) = default;
};

// Groups in the order of their closing lines. Nested blocks are not supported: an inner
// opening line replaces the open group; a group never closed is dropped.
std::vector<BlockGroup> pair_block_markers(std::span<const ParsedLine> lines);

}  // namespace tavrik
