#pragma once
// Pipe-table rows: splitting a row into cells and reading the delimiter row.

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/commonmark/event.h"

namespace tavrik::commonmark::detail {

struct TableCell {
    std::size_t start = 0;  // offsets into the row, content trimmed
    std::size_t end = 0;
    std::vector<std::size_t> dropped;  // offsets of the backslashes of "\|" inside the cell
};

// Cells of one row; a pipe after a backslash is content, and that backslash is dropped.
std::vector<TableCell> split_table_row(std::string_view row);
// The same into `cells`, which keeps its room from row to row.
void split_table_row(std::string_view row, std::vector<TableCell>& cells);
std::size_t count_table_cells(std::string_view row);
// Cells of ":---:" form; fills one alignment per cell.
bool parse_delimiter_row(std::string_view row, std::vector<Alignment>* aligns);

}  // namespace tavrik::commonmark::detail
