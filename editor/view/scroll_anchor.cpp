#include "editor/view/scroll_anchor.h"

#include <algorithm>
#include <cmath>

#include "editor/layout/layout_note.h"

namespace tavrik {

bool anchor_before(const ScrollAnchor& a, const ScrollAnchor& b) {
    if (a.line != b.line) return a.line < b.line;
    return a.offset < b.offset;
}

LineIdx next_shown_line(const NoteEditor& editor, LineIdx line) {
    return note_layout::first_visible_line(editor, line);
}

float shown_line_height(const NoteEditor& editor, const note_layout::LayoutContext& ctx,
                        LineIdx line) {
    if (next_shown_line(editor, line) != line) return 0.0f;
    return note_layout::line_layout_height(note_layout::layout_note(editor, ctx, line)).full;
}

ScrollLimit scroll_limit(const NoteEditor& editor, const note_layout::LayoutContext& ctx) {
    const std::size_t lines = editor.doc.rope().len_lines();
    const float half = std::max(editor.viewport_height, 0.0f) * 0.5f;
    float sum = 0.0f;
    for (std::size_t i = lines; i-- > 0;) {
        const float h = shown_line_height(editor, ctx, LineIdx(i));
        if (h <= 0.0f) continue;
        sum += h;
        if (sum >= half) return {LineIdx(i), sum - half, h};
    }
    return {};
}

ScrollAnchor largest_scroll_anchor(const NoteEditor& editor, const note_layout::LayoutContext& ctx) {
    const ScrollLimit limit = scroll_limit(editor, ctx);
    return {limit.line, limit.overshoot};
}

void scroll_by(NoteEditor& editor, const note_layout::LayoutContext& ctx, float delta) {
    const std::size_t k = editor.doc.rope().len_lines() - 1;  // the number of line breaks
    const ScrollAnchor limit = largest_scroll_anchor(editor, ctx);
    std::size_t line = std::min<std::size_t>(editor.scroll_line.value, k);
    float o = editor.scroll_offset + delta;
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
    editor.scroll_line = out.line;
    editor.scroll_offset = out.offset;
}

void clamp_scroll_line(NoteEditor& editor) {
    const std::size_t lines = editor.doc.rope().len_lines();
    if (editor.scroll_line.value >= lines) {
        editor.scroll_line = LineIdx(lines - 1);
        editor.scroll_offset = 0.0f;
    }
}

}  // namespace tavrik
