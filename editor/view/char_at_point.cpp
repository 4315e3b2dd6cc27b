#include "editor/view/char_at_point.h"

#include <algorithm>

#include "core/document/edit_text.h"
#include "editor/table/table_typing.h"

namespace tavrik {

CharIdx char_at_point(const NoteEditor& editor, const std::vector<note_layout::PlacedLine>& lines,
                      float column_left, float x, float y) {
    if (lines.empty()) return CharIdx(0);
    const note_layout::PlacedLine* line = &lines.back();
    for (const note_layout::PlacedLine& p : lines) {
        if (p.y + note_layout::line_layout_height(p.layout).full > y) {
            line = &p;
            break;
        }
    }
    float ox = column_left + line->layout.indent;
    float oy = line->y + line->layout.top_space;
    if (line->layout.columns) {
        const auto& cols = *line->layout.columns;
        if (auto hit = note_layout::hit_columns(cols, x - ox, y - (oy + cols.top))) {
            line = hit->line;
            ox += hit->x_origin;
            oy += cols.top + hit->y_origin;
        }
    }
    const note_layout::LineLayout& l = line->layout;
    std::size_t c = 0;
    if (l.shaped) c = l.shaped->char_at(ImVec2(x - ox, y - oy)).value;
    if (!l.shown_to_source.empty())
        c = c < l.shown_to_source.size() ? l.shown_to_source[c] : l.shown_to_source.back();
    const Rope& rope = editor.doc.rope();
    const std::size_t count = rope.len_lines();
    const LineIdx src(std::min<std::uint64_t>(line->line, count - 1));
    const std::string text = line_text(rope, src);
    if (l.marker.kind == note_layout::MarkerKind::TableRow && l.marker.column_x)
        c = cell_caret_at_x(text, c, *l.marker.column_x, x - ox);
    const CharIdx start = rope.line_to_char(src);
    const CharIdx end = editor.doc.line_content_end(src);
    return CharIdx(start.value + std::min<std::uint64_t>(c, end.value - start.value));
}

}  // namespace tavrik
