#include "editor/table/table_typing.h"

#include <algorithm>

#include "core/document/rewrite_range.h"
#include "core/markdown/display_width.h"
#include "core/markdown/unicode_text.h"
#include "editor/timing/edit_span.h"

namespace tavrik {

using mdtext::count_chars;

namespace {

std::string char_prefix(std::string_view text, std::size_t n) {
    return std::string(text.substr(0, char_to_byte_offset(text, n)));
}

std::string char_suffix(std::string_view text, std::size_t n) {
    return std::string(text.substr(char_to_byte_offset(text, n)));
}

// A "|" or a blank typed at a cell's edge, as a person writing the row in Markdown types them.
// At the end of a cell's text a "|" steps to the next cell (behind the row's closing pipe from
// the last cell); at the start of an empty first cell it is the pipe the row already opens
// with. A blank at the start of an empty cell is the one the row's format puts there. True
// when the key was taken so.
bool typed_at_cell_edge(TableContext& ctx, const TableCellPos& cell, std::string_view text) {
    if (text != "|" && text != " ") return false;
    const Rope& rope = ctx.doc.rope();
    const LineIdx line = row_line(cell.table_line, cell.row);
    const std::string row = line_text(rope, line);
    const auto cells = split_table_row(row);
    if (cell.column >= cells.size()) return false;
    const CellSpan& c = cells[cell.column];
    const std::size_t content = count_chars(std::string_view(row).substr(c.content_start, c.content_end - c.content_start));
    if (text == " ") return content == 0 && cell.offset == 0;
    if (cell.offset < content) return false;
    if (content == 0 && cell.column == 0) return true;
    const CharIdx to = cell.column + 1 < cells.size()
                           ? table_cell_char(rope, cell.table_line, cell.row, cell.column + 1, 0)
                           : ctx.doc.line_content_end(line);
    ctx.doc.set_selection(Selection::caret(to));
    ctx.reveal_caret = true;
    return true;
}

}  // namespace

std::string cell_text_from_input(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t' || c == '\n' || c == '\r') out += ' ';
        else if (c == '|') out += "\\|";
        else out += c;
    }
    return out;
}

std::string splice_cell_text(std::string_view text, std::size_t a, std::size_t b,
                             std::string_view insert) {
    const std::size_t lo = std::min(a, b), hi = std::max(a, b);
    std::string out = char_prefix(text, lo);
    const std::size_t have = count_chars(out);
    if (have < lo) out.append(lo - have, ' ');
    out += insert;
    out += char_suffix(text, hi);
    return out;
}

void clear_cell_range(Table& table, const TableCellPos& a, std::size_t a_offset,
                      const TableCellPos& b, std::size_t b_offset) {
    if (b.row < a.row || (b.row == a.row && b.column < a.column)) return;
    const std::size_t columns = table.column_count();
    if (a.row == b.row && a.column == b.column) {
        std::string& cell = table.rows[a.row][a.column];
        cell = char_prefix(cell, a_offset) + char_suffix(cell, b_offset);
        return;
    }
    for (std::size_t r = a.row; r <= b.row && r < table.rows.size(); ++r) {
        const std::size_t from = r == a.row ? a.column : 0;
        const std::size_t to = r == b.row ? b.column : columns - 1;
        for (std::size_t c = from; c <= to && c < columns; ++c) {
            std::string& cell = table.rows[r][c];
            if (r == a.row && c == a.column) cell = char_prefix(cell, a_offset);
            else if (r == b.row && c == b.column) cell = char_suffix(cell, b_offset);
            else cell.clear();
        }
    }
}

bool edit_row_in_place(TableContext& ctx, const TableCellPos& cell, std::size_t from,
                       std::size_t to, std::string_view text, StepKind kind) {
    Document& doc = ctx.doc;
    if (!ctx.last_table_edit || ctx.last_table_edit->table_line != cell.table_line ||
        ctx.last_table_edit->version != doc.change_counter())
        return false;
    if (ctx.pending_table && *ctx.pending_table != cell.table_line) return false;
    const Rope& rope = doc.rope();
    const LineIdx line = row_line(cell.table_line, cell.row);
    if (line.value >= rope.len_lines() || (cell.table_line + 1).value >= rope.len_lines())
        return false;

    const std::string delimiter = line_text(rope, cell.table_line + 1);
    const std::string row = line_text(rope, line);
    const auto delimiter_cells = split_table_row(delimiter);
    const auto cells = split_table_row(row);
    if (cells.size() != delimiter_cells.size() || cell.column >= cells.size()) return false;

    std::vector<std::size_t> d, w;
    std::vector<ColumnAlignment> aligns;
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const CellSpan& dc = delimiter_cells[k];
        std::string_view content =
            std::string_view(delimiter).substr(dc.content_start, dc.content_end - dc.content_start);
        d.push_back(display_width(content));
        aligns.push_back(delimiter_alignment(content));
        const CellSpan& c = cells[k];
        const std::size_t span = display_width(std::string_view(row).substr(c.start, c.end - c.start));
        w.push_back(std::max(d[k], span >= 2 ? span - 2 : 0));
        texts.emplace_back(std::string_view(row).substr(c.content_start, c.content_end - c.content_start));
    }
    const std::string indent(row.substr(0, row.size() - mdtext::trim_white_start(row).size()));
    if (format_table_row(indent, texts, w, aligns) != row) return false;

    const std::size_t col = cell.column;
    const std::size_t old_width = display_width(texts[col]);
    texts[col] = splice_cell_text(texts[col], from, to, text);
    const std::size_t new_width = display_width(texts[col]);
    w[col] = std::max(new_width, d[col]);

    bool pending = new_width < old_width && old_width >= d[col];
    for (std::size_t k = 0; k < w.size(); ++k) pending = pending || w[k] != d[k];
    if (pending) ctx.pending_table = cell.table_line;

    const std::size_t offset = std::min(from, to) + count_chars(text);
    const LineIdx table_line = cell.table_line;
    const std::size_t r = cell.row;
    rewrite_range(doc, doc.line_start(line), doc.line_content_end(line),
                  format_table_row(indent, texts, w, aligns), kind,
                  [&](const Rope& after) { return table_cell_char(after, table_line, r, col, offset); });
    ctx.last_table_edit = LastTableEdit{table_line, doc.change_counter()};
    ctx.reveal_caret = true;
    return true;
}

bool type_in_table(TableContext& ctx, std::string_view text) {
    EditSpan span("editor: table edit");
    if (ctx.doc.selections().size() != 1) return false;
    const Selection sel = ctx.doc.selections()[0];
    auto a = table_cell_at(ctx, sel.start());
    auto b = table_cell_at(ctx, sel.end());
    if (!a || !b) return false;
    if (sel.is_empty() && typed_at_cell_edge(ctx, *a, text)) return true;

    const std::string t = cell_text_from_input(text);
    const StepKind kind = t.empty()         ? StepKind::delete_
                          : sel.is_empty() ? StepKind::insert
                                           : StepKind::other;
    if (a->same_cell(*b) && edit_row_in_place(ctx, *a, a->offset, b->offset, t, kind)) return true;

    auto located = table_at_line(ctx, a->table_line);
    if (!located || b->table_line != a->table_line) return false;
    Table& table = located->table;
    for (TableCellPos* p : {&*a, &*b}) {
        p->row = std::min(p->row, table.rows.size() - 1);
        p->column = std::min(p->column, table.column_count() - 1);
    }
    clear_cell_range(table, *a, a->offset, *b, b->offset);
    std::string& cell = table.rows[a->row][a->column];
    cell = splice_cell_text(cell, a->offset, a->offset, t);
    write_table(ctx, located->first_line, located->end_line, table, a->row, a->column,
                a->offset + count_chars(t), kind);
    return true;
}

void leave_table_below(TableContext& ctx, LineIdx first_line, LineIdx end_line, const Table& table) {
    const std::size_t lines = ctx.doc.rope().len_lines();
    const std::size_t rows = table.rows.size();
    if (end_line.value >= lines) {
        write_table_with_suffix(ctx, first_line, end_line, table, "\n\n", first_line + (rows + 2));
    } else {
        write_table_with_suffix(ctx, first_line, end_line, table, "", first_line + (rows + 1));
    }
}

std::size_t cell_caret_at_x(std::string_view line, std::size_t caret,
                            const std::vector<float>& positions, float x) {
    const auto cells = split_table_row(line);
    if (cells.empty() || positions.size() < 2) return 0;
    std::size_t column = positions.size() - 2;
    for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
        if (x < positions[i + 1]) {
            column = i;
            break;
        }
    }
    column = std::min(column, cells.size() - 1);
    const CellSpan& c = cells[column];
    std::size_t p = char_to_byte_offset(line, caret);
    if (c.content_start < c.content_end) p = std::clamp(p, c.content_start, c.content_end);
    else p = c.end;
    return count_chars(line.substr(0, p));
}

}  // namespace tavrik
