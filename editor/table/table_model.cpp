#include "editor/table/table_model.h"

#include <algorithm>

#include "core/document/rewrite_range.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

std::optional<Table> read_table(const std::vector<std::string_view>& lines) {
    return Table::parse(lines);
}

LineIdx row_line(LineIdx table_line, std::size_t row) {
    return row == 0 ? table_line : table_line + (row + 1);
}

std::size_t char_to_byte_offset(std::string_view text, std::size_t n) {
    std::size_t b = 0;
    for (std::size_t k = 0; k < n && b < text.size(); ++k) mdtext::decode_utf8(text, b);
    return std::min(b, text.size());
}

namespace {

bool closes_with_pipe(std::string_view row) {
    const std::string_view t = mdtext::trim_white_end(row);
    return !t.empty() && t.back() == '|' && (t.size() < 2 || t[t.size() - 2] != '\\');
}

}  // namespace

bool row_complete(std::string_view row, std::string_view model) {
    if (split_table_row(row).size() < split_table_row(model).size()) return false;
    return !closes_with_pipe(model) || closes_with_pipe(row);
}

std::optional<TableRange> table_range_at_line(const TableContext& ctx, LineIdx line) {
    if (!ctx.parse_current) return std::nullopt;
    auto it = std::find_if(ctx.table_ranges.begin(), ctx.table_ranges.end(),
                           [&](const TableRange& r) { return r.first <= line && line < r.end; });
    if (it == ctx.table_ranges.end()) return std::nullopt;
    const TableRange r = *it;
    if (r.end - r.first < 2 || r.end.value > ctx.doc.rope().len_lines()) return std::nullopt;
    if (!is_table_delimiter_row(line_text(ctx.doc.rope(), r.first + 1))) return std::nullopt;
    return r;
}

std::optional<LocatedTable> table_at_line(const TableContext& ctx, LineIdx line) {
    auto range = table_range_at_line(ctx, line);
    if (!range) return std::nullopt;
    // One slice of the table's lines, cut at their breaks, rather than a lookup per line.
    const Rope& rope = ctx.doc.rope();
    const CharIdx from = rope.line_to_char(range->first);
    const CharIdx to = range->end.value < rope.len_lines() ? rope.line_to_char(range->end) : rope.len_chars();
    const std::string block = rope.slice(from, to);
    std::vector<std::string_view> views;
    const std::size_t wanted = range->end - range->first;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < block.size() && views.size() < wanted; ++i) {
        if (block[i] != '\n' && block[i] != '\r') continue;
        views.emplace_back(block.data() + line_start, i - line_start);
        if (block[i] == '\r' && i + 1 < block.size() && block[i + 1] == '\n') ++i;
        line_start = i + 1;
    }
    if (views.size() < wanted) views.emplace_back(block.data() + line_start, block.size() - line_start);
    auto table = read_table(views);
    if (!table) return std::nullopt;
    return LocatedTable{range->first, range->end, std::move(*table)};
}

std::optional<TableCellPos> table_cell_at(const TableContext& ctx, CharIdx caret, RowsTaken rows) {
    const Rope& rope = ctx.doc.rope();
    const LineIdx line = rope.char_to_line(caret);
    auto range = table_range_at_line(ctx, line);
    if (!range) return std::nullopt;
    std::size_t row = 0;
    if (line == range->first + 1) return std::nullopt;
    if (line != range->first) row = line - range->first - 1;
    const std::string text = line_text(rope, line);
    if (rows == RowsTaken::done && !row_complete(text, line_text(rope, range->first + 1))) return std::nullopt;
    const std::size_t b = char_to_byte_offset(text, caret - rope.line_to_char(line));
    auto cell = cell_at_column(text, b);
    if (!cell) return std::nullopt;
    return TableCellPos{range->first, row, cell->first, cell->second};
}

CharIdx table_cell_char(const Rope& rope, LineIdx table_line, std::size_t row,
                        std::size_t column, std::size_t offset) {
    LineIdx line = row_line(table_line, row);
    line = std::min(line, LineIdx(rope.len_lines() - 1));
    const std::string text = line_text(rope, line);
    const CharIdx start = rope.line_to_char(line);
    const auto cells = split_table_row(text);
    if (column >= cells.size()) return start + mdtext::count_chars(text);
    const std::size_t byte = caret_offset_in_cell(text, cells[column], offset);
    return start + mdtext::count_chars(std::string_view(text).substr(0, byte));
}

std::optional<TableCaretInfo> table_caret_info(const TableContext& ctx) {
    if (ctx.doc.selections().size() != 1) return std::nullopt;
    auto cell = table_cell_at(ctx, ctx.doc.selections()[0].head);
    if (!cell) return std::nullopt;
    auto located = table_at_line(ctx, cell->table_line);
    if (!located) return std::nullopt;
    const Table& t = located->table;
    TableCaretInfo info{cell->table_line, cell->row, cell->column, t.rows.size(), t.column_count(),
                        ColumnAlignment::None, 0};
    if (cell->column < t.alignments.size()) info.alignment = t.alignments[cell->column];
    return info;
}

void note_table_written(TableContext& ctx, LineIdx first_line, std::size_t row_count) {
    ctx.last_table_edit = LastTableEdit{first_line, ctx.doc.change_counter()};
    if (ctx.pending_table == first_line) ctx.pending_table.reset();
    const LineIdx new_end = first_line + (row_count + 1);
    std::ptrdiff_t shift = 0;
    for (TableRange& r : ctx.table_ranges) {
        if (r.first == first_line) {
            shift = static_cast<std::ptrdiff_t>(new_end.value) - static_cast<std::ptrdiff_t>(r.end.value);
            r.end = new_end;
        }
    }
    for (TableRange& r : ctx.table_ranges) {
        if (r.first > first_line) {
            r.first = LineIdx(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(r.first.value) + shift));
            r.end = LineIdx(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(r.end.value) + shift));
        }
    }
}

namespace {

std::pair<CharIdx, CharIdx> table_span(const Document& doc, LineIdx first_line, LineIdx end_line) {
    return {doc.line_start(first_line), doc.line_content_end(end_line - 1)};
}

}  // namespace

void write_table(TableContext& ctx, LineIdx first_line, LineIdx end_line, const Table& table,
                 std::size_t row, std::size_t column, std::size_t offset, StepKind kind) {
    const std::size_t r = std::min(row, table.rows.size() - 1);
    const std::size_t c = std::min(column, table.column_count() - 1);
    auto [start, end] = table_span(ctx.doc, first_line, end_line);
    rewrite_range(ctx.doc, start, end, table.to_markdown(), kind, [&](const Rope& rope) {
        return table_cell_char(rope, first_line, r, c, offset);
    });
    note_table_written(ctx, first_line, table.rows.size());
    ctx.reveal_caret = true;
}

void write_table_with_suffix(TableContext& ctx, LineIdx first_line, LineIdx end_line,
                             const Table& table, std::string_view suffix, LineIdx caret_line) {
    auto [start, end] = table_span(ctx.doc, first_line, end_line);
    rewrite_range(ctx.doc, start, end, table.to_markdown() + std::string(suffix), StepKind::other,
                  [&](const Rope& rope) {
                      return rope.line_to_char(std::min(caret_line, LineIdx(rope.len_lines() - 1)));
                  });
    note_table_written(ctx, first_line, table.rows.size());
    ctx.reveal_caret = true;
}

}  // namespace tavrik

namespace tavrik {

std::vector<TableRange> collect_table_ranges(const std::vector<ParsedLine>& lines) {
    std::vector<TableRange> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::TableLine) continue;
        std::size_t j = i;
        while (j < lines.size() && lines[j].kind == LineKind::TableLine) ++j;
        out.push_back({LineIdx(i), LineIdx(j)});
        i = j - 1;
    }
    return out;
}

}  // namespace tavrik
