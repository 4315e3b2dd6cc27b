#include "editor/table/table_tidy.h"

#include <algorithm>

#include "core/document/rewrite_range.h"
#include "shared/utf8.h"

namespace tavrik {

void tidy_pending_table(TableContext& ctx) {
    if (!ctx.pending_table) return;
    const LineIdx marked = *ctx.pending_table;
    ctx.pending_table.reset();
    auto located = table_at_line(ctx, marked);
    if (!located) return;
    Document& doc = ctx.doc;
    const CharIdx start = doc.line_start(located->first_line);
    const CharIdx end = doc.line_content_end(located->end_line - 1);
    const std::string tidy = located->table.to_markdown();
    if (doc.rope().slice(start, end) == tidy) return;

    std::optional<TableCellPos> cell;
    if (doc.selections().size() == 1) cell = table_cell_at(ctx, doc.selections()[0].head);
    const CharIdx head = doc.primary_selection().head;
    const LineIdx head_line = doc.rope().char_to_line(head);
    const std::size_t head_column = head - doc.line_start(head_line);

    doc.set_join_next_edit(true);
    const LineIdx first = located->first_line;
    rewrite_range(doc, start, end, tidy, StepKind::other, [&](const Rope& rope) {
        if (cell) return table_cell_char(rope, first, cell->row, cell->column, cell->offset);
        const LineIdx line = std::min(head_line, LineIdx(rope.len_lines() - 1));
        const std::size_t chars = utf8_char_count(line_text(rope, line));
        return rope.line_to_char(line) + std::min(head_column, chars);
    });
    const bool reveal = ctx.reveal_caret;
    note_table_written(ctx, first, located->table.rows.size());
    ctx.reveal_caret = reveal;
}

}  // namespace tavrik
