#include "editor/table/table_keys.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"
#include "editor/queries/text_utils.h"
#include "editor/timing/edit_span.h"
#include "editor/table/table_commands.h"
#include "editor/table/table_typing.h"

namespace tavrik {

using mdtext::count_chars;

namespace {

// What the branch knows of the caret's cell and its table.
struct Grid {
    TableRange range;
    std::size_t rows = 0;     // lines of the table less the delimiter line
    std::size_t columns = 0;  // cells of the delimiter line
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t offset = 0;      // clamped to the cell's text
    std::size_t raw_offset = 0;  // as found: past the text when in the padding
    std::string cell;            // the caret cell's text
};

std::vector<std::string> cells_of_line(const Rope& rope, LineIdx line) {
    const std::string text = line_text(rope, line);
    return row_cell_texts(text, split_table_row(text));
}

std::string cell_of(const Rope& rope, const Grid& g, std::size_t row, std::size_t column) {
    auto cells = cells_of_line(rope, row_line(g.range.first, row));
    return column < cells.size() ? cells[column] : std::string();
}

std::optional<Grid> grid_at_caret(const TableContext& ctx, RowsTaken rows = RowsTaken::done) {
    if (ctx.doc.selections().size() != 1) return std::nullopt;
    auto cell = table_cell_at(ctx, ctx.doc.selections()[0].head, rows);
    if (!cell) return std::nullopt;
    auto range = table_range_at_line(ctx, cell->table_line);
    if (!range) return std::nullopt;
    const Rope& rope = ctx.doc.rope();
    Grid g;
    g.range = *range;
    g.rows = range->end - range->first - 1;
    g.columns = split_table_row(line_text(rope, range->first + 1)).size();
    if (g.rows == 0 || g.columns == 0) return std::nullopt;
    g.row = std::min(cell->row, g.rows - 1);
    g.column = std::min(cell->column, g.columns - 1);
    g.cell = cell_of(rope, g, g.row, g.column);
    g.raw_offset = cell->offset;
    g.offset = std::min(cell->offset, count_chars(g.cell));
    return g;
}

void move_caret(TableContext& ctx, CharIdx head, bool extend) {
    const Selection old = ctx.doc.selections()[0];
    ctx.doc.set_selection(Selection{extend ? old.anchor : head, head, std::nullopt});
}

void move_to_cell(TableContext& ctx, const Grid& g, std::size_t row, std::size_t column,
                  std::size_t offset, bool extend) {
    move_caret(ctx, table_cell_char(ctx.doc.rope(), g.range.first, row, column, offset), extend);
}

std::size_t end_of_cell(const TableContext& ctx, const Grid& g, std::size_t row, std::size_t column) {
    return count_chars(cell_of(ctx.doc.rope(), g, row, column));
}

// Moves the offset across style-tag ranges it touches in the direction of travel.
std::size_t carry_over_tags(const std::vector<CharRange>& ranges, std::size_t offset, bool forward) {
    for (bool moved = true; moved;) {
        moved = false;
        for (const CharRange& r : ranges) {
            if (forward && offset == r.first && r.second != r.first) {
                offset = r.second;
                moved = true;
            } else if (!forward && offset == r.second && r.second != r.first) {
                offset = r.first;
                moved = true;
            }
        }
    }
    return offset;
}

int char_class(char32_t c) {
    if (mdtext::is_white_space(c)) return 0;
    if (c == '_' || mdtext::is_letter_or_digit(c)) return 1;
    return 2;
}

// The next or previous word boundary inside a cell's text, its style tags being units.
std::size_t cell_word_boundary(std::string_view text, const std::vector<CharRange>& ranges,
                               std::size_t offset, bool forward) {
    std::u32string chars;
    for (std::size_t i = 0; i < text.size();) chars.push_back(mdtext::decode_utf8(text, i));
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        bool hidden = std::any_of(ranges.begin(), ranges.end(),
                                  [&](const CharRange& r) { return r.first <= i && i < r.second; });
        if (!hidden) index.push_back(i);
    }
    std::size_t g = static_cast<std::size_t>(
        std::count_if(index.begin(), index.end(), [&](std::size_t i) { return i < offset; }));
    auto cls = [&](std::size_t k) { return char_class(chars[index[k]]); };
    if (forward) {
        while (g < index.size() && cls(g) == 0) ++g;
        if (g < index.size()) {
            const int c = cls(g);
            while (g < index.size() && cls(g) == c) ++g;
        }
        return g == index.size() ? chars.size() : index[g];
    }
    while (g > 0 && cls(g - 1) == 0) --g;
    if (g > 0) {
        const int c = cls(g - 1);
        while (g > 0 && cls(g - 1) == c) --g;
    }
    return g == index.size() ? chars.size() : index[g];
}

std::size_t step_in_cell(const Grid& g, bool forward, bool word) {
    const auto ranges = hidden_tag_ranges(g.cell);
    const std::size_t offset = carry_over_tags(ranges, g.offset, forward);
    return word ? cell_word_boundary(g.cell, ranges, offset, forward)
                : step_over_hidden(g.cell, ranges, offset, forward);
}

bool row_is_blank(const Table& table, std::size_t row) {
    return std::all_of(table.rows[row].begin(), table.rows[row].end(),
                       [](const std::string& c) { return mdtext::trim_white(c).empty(); });
}

void walk(TableContext& ctx, const Grid& grid, bool forward, bool word, bool extend) {
    // The offset is first carried over the style tags it touches, so a caret before a closing
    // tag at the text's end is already at the end.
    Grid g = grid;
    g.offset = carry_over_tags(hidden_tag_ranges(g.cell), g.offset, forward);
    const std::size_t length = count_chars(g.cell);
    const Rope& rope = ctx.doc.rope();
    if (forward) {
        if (g.offset < length) return move_to_cell(ctx, g, g.row, g.column, step_in_cell(g, true, word), extend);
        if (g.column + 1 < g.columns) return move_to_cell(ctx, g, g.row, g.column + 1, 0, extend);
        if (g.row + 1 < g.rows) return move_to_cell(ctx, g, g.row + 1, 0, 0, extend);
        if (g.range.end.value < rope.len_lines()) move_caret(ctx, rope.line_to_char(g.range.end), extend);
        return;
    }
    if (g.offset > 0) return move_to_cell(ctx, g, g.row, g.column, step_in_cell(g, false, word), extend);
    if (g.column > 0)
        return move_to_cell(ctx, g, g.row, g.column - 1, end_of_cell(ctx, g, g.row, g.column - 1), extend);
    if (g.row > 0)
        return move_to_cell(ctx, g, g.row - 1, g.columns - 1,
                            end_of_cell(ctx, g, g.row - 1, g.columns - 1), extend);
    if (g.range.first.value > 0) move_caret(ctx, ctx.doc.line_content_end(g.range.first - 1), extend);
}

void tidy_and_leave(TableContext& ctx, const Grid& g) {
    auto located = table_at_line(ctx, g.range.first);
    if (!located) return;
    leave_table_below(ctx, located->first_line, located->end_line, located->table);
}

// Writes a cell's new text: the one-row edit when it applies, else the whole table.
void write_cell_deletion(TableContext& ctx, const Grid& g, std::size_t from, std::size_t to) {
    const TableCellPos pos{g.range.first, g.row, g.column, from};
    if (edit_row_in_place(ctx, pos, from, to, "", StepKind::delete_)) return;
    auto located = table_at_line(ctx, g.range.first);
    if (!located) return;
    Table& t = located->table;
    if (g.row >= t.rows.size() || g.column >= t.column_count()) return;
    std::string& cell = t.rows[g.row][g.column];
    cell = splice_cell_text(cell, from, to, "");
    write_table(ctx, located->first_line, located->end_line, t, g.row, g.column,
                std::min(from, to), StepKind::delete_);
}

void delete_in_cell(TableContext& ctx, const Grid& g, bool forward, bool word) {
    const std::size_t length = count_chars(g.cell);
    if (forward) {
        if (g.offset >= length) return;
        const auto ranges = hidden_tag_ranges(g.cell);
        const std::size_t from = carry_over_tags(ranges, g.offset, true);
        if (from >= length) return;
        Grid at = g;
        at.offset = from;
        const std::size_t to = step_in_cell(at, true, word);
        write_cell_deletion(ctx, g, from, to);
        return;
    }
    if (g.raw_offset > length) {
        const CharIdx head = ctx.doc.selections()[0].head;
        move_caret(ctx, head - 1, false);
        return;
    }
    const auto ranges = hidden_tag_ranges(g.cell);
    const std::size_t to = carry_over_tags(ranges, g.offset, false);
    if (to == 0) {
        auto located = table_at_line(ctx, g.range.first);
        if (!located) return;
        Table& t = located->table;
        if (g.row >= 1 && g.row < t.rows.size() && row_is_blank(t, g.row)) {
            t.remove_row(g.row);
            const std::size_t above = g.row - 1;
            const std::size_t last = t.column_count() - 1;
            write_table(ctx, located->first_line, located->end_line, t, above, last,
                        count_chars(t.rows[above][last]), StepKind::delete_);
        } else if (g.column > 0) {
            move_to_cell(ctx, g, g.row, g.column - 1, end_of_cell(ctx, g, g.row, g.column - 1), false);
        }
        return;
    }
    Grid at = g;
    at.offset = to;
    const std::size_t from = step_in_cell(at, false, word);
    write_cell_deletion(ctx, g, from, to);
}

}  // namespace

bool table_key(TableContext& ctx, Key key, Modifiers m) {
    // In a row still being typed, Tab and Return ask for table editing; other keys edit text.
    auto grid = grid_at_caret(ctx, key == Key::Tab || key == Key::Enter ? RowsTaken::all : RowsTaken::done);
    if (!grid) return false;
    const Grid& g = *grid;
    const bool empty = ctx.doc.selections()[0].is_empty();
    const bool ctrl = m.ctrl || m.command;
    switch (key) {
        case Key::ArrowDown:
        case Key::ArrowUp: {
            if (m.alt || ctrl || !(empty || m.shift)) return false;
            const bool down = key == Key::ArrowDown;
            if (down ? g.row + 1 >= g.rows : g.row == 0) return false;
            const std::size_t row = down ? g.row + 1 : g.row - 1;
            move_to_cell(ctx, g, row, g.column, std::min(g.offset, end_of_cell(ctx, g, row, g.column)), m.shift);
            return true;
        }
        case Key::ArrowRight:
        case Key::ArrowLeft:
            if (!(empty || m.shift)) return false;
            walk(ctx, g, key == Key::ArrowRight, ctrl, m.shift);
            return true;
        case Key::Tab: {
            if (m.alt || ctrl) return false;
            if (m.shift) {
                if (g.column > 0) move_to_cell(ctx, g, g.row, g.column - 1, end_of_cell(ctx, g, g.row, g.column - 1), false);
                else if (g.row > 0) move_to_cell(ctx, g, g.row - 1, g.columns - 1, end_of_cell(ctx, g, g.row - 1, g.columns - 1), false);
                return true;
            }
            const Rope& rope = ctx.doc.rope();
            const std::string row_text = line_text(rope, row_line(g.range.first, g.row));
            if (!row_complete(row_text, line_text(rope, g.range.first + 1))) {
                // A row still being typed is written out whole as the caret steps on.
                auto located = table_at_line(ctx, g.range.first);
                if (!located) return true;
                Table& t = located->table;
                std::size_t row = g.row, column = g.column + 1;
                if (column >= t.column_count()) {
                    column = 0;
                    if (++row >= t.rows.size()) t.insert_row(t.rows.size());
                }
                write_table(ctx, located->first_line, located->end_line, t, row, column, 0, StepKind::other);
                return true;
            }
            if (g.column + 1 < g.columns) {
                move_to_cell(ctx, g, g.row, g.column + 1, end_of_cell(ctx, g, g.row, g.column + 1), false);
            } else if (g.row + 1 < g.rows) {
                move_to_cell(ctx, g, g.row + 1, 0, end_of_cell(ctx, g, g.row + 1, 0), false);
            } else if (auto located = table_at_line(ctx, g.range.first)) {
                Table& t = located->table;
                t.insert_row(t.rows.size());
                write_table(ctx, located->first_line, located->end_line, t, t.rows.size() - 1, 0, 0,
                            StepKind::other);
            }
            return true;
        }
        case Key::Enter: {
            if (m.alt || ctrl) return false;
            if (m.shift) return type_in_table(ctx, "<br>");
            auto located = table_at_line(ctx, g.range.first);
            if (!located) return true;
            Table& t = located->table;
            const std::size_t row = std::min(g.row, t.rows.size() - 1);
            if (row >= 1 && row + 1 == t.rows.size() && row_is_blank(t, row)) {
                t.remove_row(row);
                leave_table_below(ctx, located->first_line, located->end_line, t);
                return true;
            }
            t.insert_row(row + 1);
            // At the end of the row, behind its closing pipe or its last text, the person is
            // writing rows: the new one starts at its first cell.
            const Rope& rope = ctx.doc.rope();
            const CharIdx caret = ctx.doc.selections()[0].head;
            const std::string line = line_text(rope, rope.char_to_line(caret));
            const std::size_t last = line.find_last_not_of(" \t");
            const bool behind_row = last != std::string::npos &&
                                    char_to_byte_offset(line, caret - rope.line_to_char(rope.char_to_line(caret))) > last;
            write_table(ctx, located->first_line, located->end_line, t, row + 1,
                        behind_row ? 0 : g.column, 0, StepKind::other);
            return true;
        }
        case Key::Backspace:
        case Key::Delete:
            if (!empty) return type_in_table(ctx, "");
            delete_in_cell(ctx, g, key == Key::Delete, ctrl);
            return true;
        case Key::Home:
        case Key::End:
            if (ctrl) return false;
            move_to_cell(ctx, g, g.row, g.column, key == Key::Home ? 0 : count_chars(g.cell), m.shift);
            return true;
        case Key::Escape:
            if (!m.none() || !empty) return false;
            tidy_and_leave(ctx, g);
            return true;
        default:
            return false;
    }
}

std::optional<std::string> table_cut(TableContext& ctx) {
    if (ctx.doc.selections().size() != 1) return std::nullopt;
    const Selection sel = ctx.doc.selections()[0];
    auto cell = table_cell_at(ctx, sel.head);
    if (!cell) return std::nullopt;
    if (!sel.is_empty()) {
        std::string text = ctx.doc.selected_text_fixed();
        // A selection reaching outside the table is cut as ordinary text, never only copied.
        if (!type_in_table(ctx, "")) ctx.doc.backspace(DeleteUnit::grapheme);
        return text;
    }
    if (cell->row == 0) return std::nullopt;
    const LineIdx line = row_line(cell->table_line, cell->row);
    std::string text = line_text(ctx.doc.rope(), line) + "\n";
    apply_table_command(ctx, *cell, TableCommand::DeleteRow);
    return text;
}

bool table_block_paste(TableContext& ctx, std::string_view text) {
    EditSpan span("editor: table edit");
    if (ctx.doc.selections().size() != 1) return false;
    auto cell = table_cell_at(ctx, ctx.doc.selections()[0].head);
    if (!cell) return false;
    auto located = table_at_line(ctx, cell->table_line);
    if (!located) return false;
    Table& t = located->table;
    const std::size_t row0 = std::min(cell->row, t.rows.size() - 1);
    const std::size_t column0 = std::min(cell->column, t.column_count() - 1);

    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (text.empty()) return false;
    std::size_t last_row = row0, last_column = column0;
    std::size_t i = 0;
    for (std::size_t line_start = 0; line_start <= text.size(); ++i) {
        std::size_t nl = text.find('\n', line_start);
        std::string_view line = text.substr(line_start, nl == std::string_view::npos ? std::string_view::npos : nl - line_start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t row = row0 + i;
        while (t.rows.size() <= row) t.insert_row(t.rows.size());
        std::size_t j = 0;
        for (std::size_t field_start = 0; field_start <= line.size(); ++j) {
            std::size_t tab = line.find('\t', field_start);
            std::string_view field = line.substr(field_start, tab == std::string_view::npos ? std::string_view::npos : tab - field_start);
            const std::size_t column = column0 + j;
            while (t.column_count() <= column) t.insert_column(t.column_count());
            t.rows[row][column] = cell_text_from_input(mdtext::trim_white(field));
            last_row = row;
            last_column = column;
            if (tab == std::string_view::npos) break;
            field_start = tab + 1;
        }
        if (nl == std::string_view::npos) break;
        line_start = nl + 1;
    }
    write_table(ctx, located->first_line, located->end_line, t, last_row, last_column,
                count_chars(t.rows[last_row][last_column]), StepKind::other);
    return true;
}

}  // namespace tavrik
