#pragma once
// Row and column commands on the table under a cell: each reads the table afresh, changes it
// and writes it back tidy as one undo step of kind other.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "editor/table/table_model.h"

namespace tavrik {

enum class TableCommand : std::uint8_t {
    InsertRowAbove = 0,
    InsertRowBelow = 1,
    DuplicateRow = 2,
    DeleteRow = 3,
    DeleteTable = 4,
    MoveRowUp = 5,
    MoveRowDown = 6,
    InsertColumnLeft = 7,
    InsertColumnRight = 8,
    DeleteColumn = 9,
    MoveColumnLeft = 10,
    MoveColumnRight = 11,
    AlignColumn = 12,   // argument: the ColumnAlignment
    SortByColumn = 13,  // argument: 0 ascending, 1 descending
};

// The editor command ids that act on the caret's table, with their argument byte.
std::optional<std::pair<TableCommand, std::uint8_t>> table_command_for_id(std::string_view id);

// The cell's offset is not used. A command that cannot apply changes nothing.
void apply_table_command(TableContext& ctx, const TableCellPos& cell, TableCommand command,
                         std::uint8_t argument = 0);

}  // namespace tavrik
