#include "editor/table/table_commands.h"

#include <algorithm>
#include <array>

#include "core/document/rewrite_range.h"
#include "core/markdown/unicode_text.h"
#include "editor/timing/edit_span.h"

namespace tavrik {

std::optional<std::pair<TableCommand, std::uint8_t>> table_command_for_id(std::string_view id) {
    using C = TableCommand;
    struct Entry {
        std::string_view id;
        C command;
        std::uint8_t argument;
    };
    static constexpr std::array<Entry, 18> entries{{
        {"table.row_above", C::InsertRowAbove, 0},
        {"table.row_below", C::InsertRowBelow, 0},
        {"table.delete_row", C::DeleteRow, 0},
        {"table.delete", C::DeleteTable, 0},
        {"table.column_left", C::InsertColumnLeft, 0},
        {"table.column_right", C::InsertColumnRight, 0},
        {"table.delete_column", C::DeleteColumn, 0},
        {"table.move_column_left", C::MoveColumnLeft, 0},
        {"table.move_column_right", C::MoveColumnRight, 0},
        {"table.align_left", C::AlignColumn, 1},
        {"table.align_center", C::AlignColumn, 2},
        {"table.align_right", C::AlignColumn, 3},
        {"table.sort_ascending", C::SortByColumn, 0},
        {"table.sort_descending", C::SortByColumn, 1},
        {"duplicate_line", C::DuplicateRow, 0},
        {"move_line_up", C::MoveRowUp, 0},
        {"move_line_down", C::MoveRowDown, 0},
        {"delete_line", C::DeleteRow, 0},
    }};
    for (const Entry& e : entries) {
        if (e.id == id) return std::make_pair(e.command, e.argument);
    }
    return std::nullopt;
}

namespace {

void delete_table(TableContext& ctx, const LocatedTable& located) {
    Document& doc = ctx.doc;
    const CharIdx start = doc.line_start(located.first_line);
    const CharIdx end = located.end_line.value < doc.rope().len_lines()
                            ? doc.line_start(located.end_line)
                            : doc.line_content_end(located.end_line - 1);
    rewrite_range(doc, start, end, "", StepKind::other, [start](const Rope&) { return start; });
    ctx.last_table_edit.reset();
    ctx.pending_table.reset();
    ctx.table_ranges.clear();
}

}  // namespace

void apply_table_command(TableContext& ctx, const TableCellPos& cell, TableCommand command,
                         std::uint8_t argument) {
    EditSpan span("editor: table edit");
    auto located = table_at_line(ctx, cell.table_line);
    if (!located) return;
    Table& t = located->table;
    const std::size_t rows = t.rows.size();
    const std::size_t columns = t.column_count();
    std::size_t row = std::min(cell.row, rows - 1);
    std::size_t column = std::min(cell.column, columns - 1);

    using C = TableCommand;
    switch (command) {
        case C::InsertRowAbove:
            row = std::max<std::size_t>(row, 1);
            t.insert_row(row);
            break;
        case C::InsertRowBelow:
            t.insert_row(++row);
            break;
        case C::DuplicateRow: {
            if (row == 0) return;
            auto copy = t.rows[row];
            t.rows.insert(t.rows.begin() + static_cast<std::ptrdiff_t>(row + 1), std::move(copy));
            ++row;
            break;
        }
        case C::DeleteRow:
            if (rows == 1) {
                delete_table(ctx, *located);
                return;
            }
            if (!t.remove_row(row)) return;
            row = std::min(row, t.rows.size() - 1);
            break;
        case C::DeleteTable:
            delete_table(ctx, *located);
            return;
        case C::MoveRowUp:
            if (row <= 1 || !t.move_row(row, row - 1)) return;
            --row;
            break;
        case C::MoveRowDown:
            if (row == 0 || !t.move_row(row, row + 1)) return;
            ++row;
            break;
        case C::InsertColumnLeft:
            t.insert_column(column);
            break;
        case C::InsertColumnRight:
            t.insert_column(++column);
            break;
        case C::DeleteColumn:
            if (!t.remove_column(column)) return;
            column = std::min(column, t.column_count() - 1);
            break;
        case C::MoveColumnLeft:
            if (column == 0 || !t.move_column(column, column - 1)) return;
            --column;
            break;
        case C::MoveColumnRight:
            if (!t.move_column(column, column + 1)) return;
            ++column;
            break;
        case C::AlignColumn:
            if (argument > static_cast<std::uint8_t>(ColumnAlignment::Right)) return;
            t.alignments[column] = static_cast<ColumnAlignment>(argument);
            break;
        case C::SortByColumn:
            if (argument > 1) return;
            t.sort_by_column(column, argument == 1);
            break;
        default:
            return;
    }
    const std::size_t offset = mdtext::count_chars(t.rows[row][column]);
    write_table(ctx, located->first_line, located->end_line, t, row, column, offset,
                StepKind::other);
}

}  // namespace tavrik
