#pragma once
// Columns blocks of a note gathered from the per-line block marks of a parse: for every
// ":::columns" block its opening and closing lines and the line ranges of its columns.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrik {

// What a parsed line contributes to column pairing; every other block kind is `other`.
enum class ColumnMark : std::uint8_t {
    other,
    columns_open,
    column_open,
    column_close,
    columns_close,
};

struct ColumnLine {
    ColumnMark mark = ColumnMark::other;
    std::optional<std::uint8_t> width;  // share written on a column opening line, 1 to 100
};

struct BlockItem {
    std::uint64_t first = 0;  // first content line, after the column opening line
    std::uint64_t end = 0;    // one past the last content line
    std::optional<std::uint8_t> width;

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
std::vector<BlockGroup> pair_block_markers(std::span<const ColumnLine> lines);

// The same over any list of parsed lines, given how to read one line's mark.
template <typename Lines, typename ToColumnLine>
std::vector<BlockGroup> pair_block_markers(const Lines& lines, ToColumnLine to_column_line) {
    std::vector<ColumnLine> marks;
    marks.reserve(std::size(lines));
    for (const auto& line : lines) marks.push_back(to_column_line(line));
    return pair_block_markers(std::span<const ColumnLine>(marks));
}

}  // namespace tavrik
