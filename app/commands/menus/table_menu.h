#pragma once
// The table menu: row and column operations on the cell the menu was asked for. Every entry
// carries its cell, so a pick acts on that table even after the caret has moved on.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/process/area_state/context_menu.h"
#include "editor/table/table_commands.h"
#include "shared/units.h"

namespace tavrik {

using TableOp = TableCommand;

struct TableSpot {
    LineIdx first_line;        // the header row's line
    std::size_t row = 0;       // 0 the header, body rows from 1
    std::size_t column = 0;
    std::size_t rows = 0;      // header included
    std::size_t columns = 0;
    std::uint8_t alignment = 0;  // 0 none, 1 left, 2 center, 3 right
};

// Callers ask for at least one section.
std::vector<MenuEntry> table_context_menu(const TableSpot& spot, bool rows_section, bool columns_section);

}  // namespace tavrik
