#include "editor/view/scroll_anchor.h"

#include <algorithm>
#include <cmath>

#include "editor/layout/layout_note.h"

namespace tavrik {

bool anchor_before(const ScrollAnchor& a, const ScrollAnchor& b) {
    if (a.line != b.line) return a.line < b.line;
    return a.offset < b.offset;
}

float shown_line_height(const NoteEditor& editor, const note_layout::LayoutContext& ctx,
                        LineIdx line) {
    if (note_layout::first_visible_line(editor, line) != line) return 0.0f;
    return note_layout::line_layout_height(note_layout::layout_note(editor, ctx, line)).full;
}

ScrollAnchor largest_scroll_anchor(const NoteEditor& editor, const note_layout::LayoutContext& ctx) {
    const std::size_t lines = editor.doc.rope().len_lines();
    float remaining = std::max(editor.viewport_height, 0.0f);
    for (std::size_t i = lines; i-- > 0;) {
        const float h = shown_line_height(editor, ctx, LineIdx(i));
        if (h <= 0.0f) continue;
        if (h >= remaining) return {LineIdx(i), h - remaining};
        remaining -= h;
    }
    return {};
}

void scroll_by(NoteEditor& editor, const note_layout::LayoutContext& ctx, float delta) {
    const std::size_t k = editor.doc.rope().len_lines() - 1;  // the number of line breaks
    const ScrollAnchor limit = largest_scroll_anchor(editor, ctx);
    std::size_t line = std::min<std::size_t>(editor.top_line.value, k);
    float o = editor.top_offset + delta;
    while (o < 0.0f && line > 0) {
        --line;
        o += shown_line_height(editor, ctx, LineIdx(line));
    }
    if (!(o >= 0.0f)) o = 0.0f;  // also a NaN
    while (line + 1 <= k) {
        const float h = shown_line_height(editor, ctx, LineIdx(line));
        if (o < h) break;
        o -= h;
        ++line;
    }
    ScrollAnchor out{LineIdx(line), o};
    if (anchor_before(limit, out)) out = limit;
    editor.top_line = out.line;
    editor.top_offset = out.offset;
}

void clamp_scroll_line(NoteEditor& editor) {
    const std::size_t lines = editor.doc.rope().len_lines();
    if (editor.top_line.value >= lines) {
        editor.top_line = LineIdx(lines - 1);
        editor.top_offset = 0.0f;
    }
}

}  // namespace tavrik
