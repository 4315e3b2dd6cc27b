#pragma once
// The editor's scroll position is an anchor: the line at the top of the view and how far (in
// points) the view's top lies below that line's top. Moving it lays out only the lines it
// passes; the largest anchor lets the note's end rise to the middle of the view.

#include "editor/layout/layout_context.h"
#include "editor/model/note_editor.h"
#include "editor/view/scroll_limit.h"

namespace tavrik {

struct ScrollAnchor {
    LineIdx line{0};
    float offset = 0.0f;
    friend bool operator==(const ScrollAnchor&, const ScrollAnchor&) = default;
};

// (line, offset) pairs in reading order.
bool anchor_before(const ScrollAnchor& a, const ScrollAnchor& b);

// The first line at or after `line` that the editor shows: lines of a folded section, of a
// front matter drawn as its summary, hidden details lines and the inner lines of a block drawn
// on its first line are passed over (the layout's `first_visible_line`).
LineIdx next_shown_line(const NoteEditor& editor, LineIdx line);

// The line's full laid-out height, 0 for a line the editor does not show.
float shown_line_height(const NoteEditor& editor, const note_layout::LayoutContext& ctx,
                        LineIdx line);

// The bottom limit of scrolling for a view of the editor's viewport height: going up from the
// last line, the shown lines' heights are added until they reach half the viewport; that line
// and how far into it the limit lies. (0, 0) when the whole note fits in half the view. The
// one limit of the wheel, the scrollbar, the minimap and the caret reveal.
ScrollAnchor largest_scroll_anchor(const NoteEditor& editor, const note_layout::LayoutContext& ctx);
// The same limit with the height of the limit line's block, which the scrollbar divides by.
ScrollLimit scroll_limit(const NoteEditor& editor, const note_layout::LayoutContext& ctx);

// Moves the anchor by `delta` points (down for positive values), held between the note's
// start and the largest anchor; 0 only applies the limit.
void scroll_by(NoteEditor& editor, const note_layout::LayoutContext& ctx, float delta);

// A top line past the last line becomes the last line with offset 0.
void clamp_scroll_line(NoteEditor& editor);

}  // namespace tavrik
