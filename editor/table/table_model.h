#pragma once
// Markdown tables as the note editor edits them in place: finding the table and cell under a
// line or caret, mapping a cell position back to a char index, and the write-back every table
// edit ends with, together with the editor fields that write-back keeps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/document.h"
#include "core/document/edit_text.h"
#include "core/markdown/table.h"

namespace tavrik {

using ColumnAlignment = Alignment;

// A table's lines: the header line and one past its last line.
struct TableRange {
    LineIdx first;
    LineIdx end;
    friend bool operator==(const TableRange&, const TableRange&) = default;
};

// The table the last table write left, and the document version right after that write.
struct LastTableEdit {
    LineIdx table_line;
    std::uint64_t version = 0;
    friend bool operator==(const LastTableEdit&, const LastTableEdit&) = default;
};

// The note editor's fields that table editing reads and keeps, borrowed for one operation.
struct TableContext {
    Document& doc;
    std::vector<TableRange>& table_ranges;  // the tables of the last parse
    bool parse_current;                     // the parse describes the current text
    std::optional<LastTableEdit>& last_table_edit;
    std::optional<LineIdx>& pending_table;  // a table still to be tidied
    bool& reveal_caret;
};

struct LocatedTable {
    LineIdx first_line;
    LineIdx end_line;
    Table table;
};

// A caret inside a table. Row 0 is the header; body row k lies on line table_line + k + 1.
// The offset counts characters from the cell's trimmed content and may run past its end when
// the caret stands in the padding.
struct TableCellPos {
    LineIdx table_line;
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t offset = 0;
    friend bool operator==(const TableCellPos&, const TableCellPos&) = default;
    bool same_cell(const TableCellPos& o) const {
        return table_line == o.table_line && row == o.row && column == o.column;
    }
};

struct TableCaretInfo {
    LineIdx table_line;
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t row_count = 0;
    std::size_t column_count = 0;
    ColumnAlignment alignment = ColumnAlignment::None;
    std::uint8_t flags = 0;
    friend bool operator==(const TableCaretInfo&, const TableCaretInfo&) = default;
};

std::optional<Table> read_table(const std::vector<std::string_view>& lines);

// The line of row `row` of the table starting at `table_line`.
LineIdx row_line(LineIdx table_line, std::size_t row);

// Whether a row being typed is done: a cell for each of `model`'s (the delimiter row's) and,
// when `model` closes with a pipe, a closing pipe of its own. A row that is not done takes
// typing as plain text, its pipes unescaped.
bool row_complete(std::string_view row, std::string_view model);

std::optional<TableRange> table_range_at_line(const TableContext& ctx, LineIdx line);
std::optional<LocatedTable> table_at_line(const TableContext& ctx, LineIdx line);
// Which rows hold cells for table_cell_at: only rows that are done (for typing), or every row
// (for the keys by which a person asks for table editing, Tab and Return).
enum class RowsTaken : std::uint8_t { done, all };

// The cell under the caret: none on the delimiter row, nor in a row that is not done unless
// every row is taken.
std::optional<TableCellPos> table_cell_at(const TableContext& ctx, CharIdx caret,
                                          RowsTaken rows = RowsTaken::done);
CharIdx table_cell_char(const Rope& rope, LineIdx table_line, std::size_t row,
                        std::size_t column, std::size_t offset);
// Byte index of the n-th character, or the byte length when the text is shorter.
std::size_t char_to_byte_offset(std::string_view text, std::size_t n);
std::optional<TableCaretInfo> table_caret_info(const TableContext& ctx);

// Replaces the table's lines by the table's tidy form as one step of `kind`, caret in the
// given cell (row and column clamped to the table).
void write_table(TableContext& ctx, LineIdx first_line, LineIdx end_line, const Table& table,
                 std::size_t row, std::size_t column, std::size_t offset, StepKind kind);
// As write_table with `suffix` after the table, kind other, caret at the start of
// `caret_line` (or of the last line when the text has fewer).
void write_table_with_suffix(TableContext& ctx, LineIdx first_line, LineIdx end_line,
                             const Table& table, std::string_view suffix, LineIdx caret_line);
// The bookkeeping after a table of `row_count` rows was written at `first_line`.
void note_table_written(TableContext& ctx, LineIdx first_line, std::size_t row_count);

}  // namespace tavrik

namespace tavrik {

// The table ranges of a parse: each maximal run of consecutive table lines.
std::vector<TableRange> collect_table_ranges(const std::vector<ParsedLine>& lines);

}  // namespace tavrik
