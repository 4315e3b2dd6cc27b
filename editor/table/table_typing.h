#pragma once
// Text typed, pasted or deleted inside table cells, and the caret helpers of in-place table
// editing. Typing in one cell rewrites only that row's line while the table is as the last
// table write left it; the whole table is tidied later.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/queries/text_utils.h"
#include "editor/table/table_model.h"

namespace tavrik {

// Puts `text` into the cells the single selection lies in. False when the caller should
// insert it as ordinary text (selection not in cells, ends in different tables, no table).
bool type_in_table(TableContext& ctx, std::string_view text);
// Tabs and line breaks become spaces, "|" becomes "\|".
std::string cell_text_from_input(std::string_view text);
// The one-row edit; false when the row is not as the last table write left it.
bool edit_row_in_place(TableContext& ctx, const TableCellPos& cell, std::size_t from,
                       std::size_t to, std::string_view text, StepKind kind);
// Clears the cells from a to b in reading order: a keeps its text before a_offset, b its text
// from b_offset, the cells between become empty.
void clear_cell_range(Table& table, const TableCellPos& a, std::size_t a_offset,
                      const TableCellPos& b, std::size_t b_offset);
// The text with chars min(a,b)..max(a,b) replaced by `insert`; a text shorter than min(a,b)
// is padded with spaces first.
std::string splice_cell_text(std::string_view text, std::size_t a, std::size_t b,
                             std::string_view insert);
// Writes the table tidy and puts the caret on the line below it (two line breaks are added
// when the table ends the note).
void leave_table_below(TableContext& ctx, LineIdx first_line, LineIdx end_line, const Table& table);
// The char offset in a row's line for a click at x over the given column positions.
std::size_t cell_caret_at_x(std::string_view line, std::size_t caret, const std::vector<float>& positions,
                            float x);

}  // namespace tavrik
