#include "app/commands/menus/table_menu.h"

namespace tavrik {
namespace {

struct Builder {
    const TableSpot& spot;
    std::vector<MenuEntry> out;

    void item(const char* label, TableOp op, std::uint8_t arg, const char* icon, bool danger = false,
              bool current = false) {
        TableEditRequest request{spot.first_line, spot.row, spot.column, static_cast<std::uint8_t>(op), arg};
        MenuItem entry{label, std::nullopt, EditorAction{EditorCommand::table_edit(request)}, icon, danger};
        entry.current = current;
        out.push_back({std::move(entry)});
    }
    void separator() { out.push_back({MenuSeparator{}}); }
};

}  // namespace

std::vector<MenuEntry> table_context_menu(const TableSpot& spot, bool rows_section, bool columns_section) {
    Builder b{spot, {}};
    const std::size_t row = spot.row;
    if (rows_section) {
        if (row != 0) b.item("Insert row above", TableOp::InsertRowAbove, 0, "plus");
        b.item("Insert row below", TableOp::InsertRowBelow, 0, "plus");
        if (row >= 2) b.item("Move row up", TableOp::MoveRowUp, 0, "arrow-up");
        if (row != 0 && row + 1 < spot.rows) b.item("Move row down", TableOp::MoveRowDown, 0, "arrow-down");
        if (row != 0) b.item("Duplicate row", TableOp::DuplicateRow, 0, "copy");
        if (row != 0) b.item("Delete row", TableOp::DeleteRow, 0, "trash", true);
    }
    if (rows_section && columns_section) b.separator();
    if (columns_section) {
        const std::uint8_t a = spot.alignment;
        b.item("Align left", TableOp::AlignColumn, 1, "align-left", false, a == 0 || a == 1);
        b.item("Align center", TableOp::AlignColumn, 2, "align-center", false, a == 2);
        b.item("Align right", TableOp::AlignColumn, 3, "align-right", false, a == 3);
        b.separator();
        b.item("Sort ascending", TableOp::SortByColumn, 0, "sort");
        b.item("Sort descending", TableOp::SortByColumn, 1, "sort");
        b.separator();
        b.item("Insert column left", TableOp::InsertColumnLeft, 0, "plus");
        b.item("Insert column right", TableOp::InsertColumnRight, 0, "plus");
        if (spot.column != 0) b.item("Move column left", TableOp::MoveColumnLeft, 0, "arrow-left");
        if (spot.column + 1 < spot.columns) b.item("Move column right", TableOp::MoveColumnRight, 0, "arrow-right");
        if (spot.columns >= 2) b.item("Delete column", TableOp::DeleteColumn, 0, "trash", true);
    }
    b.separator();
    b.item("Delete table", TableOp::DeleteTable, 0, "trash", true);
    return std::move(b.out);
}

}  // namespace tavrik
