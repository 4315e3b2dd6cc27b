#pragma once
// The editor's scroll position is an anchor: the line at the top of the view and how far (in
// points) the view's top lies below that line's top. Moving it lays out only the lines it
// passes; the largest anchor is where the note's end meets the bottom of the view.

#include "editor/layout/layout_context.h"
#include "editor/model/note_editor.h"

namespace tavrik {

struct ScrollAnchor {
    LineIdx line{0};
    float offset = 0.0f;
    friend bool operator==(const ScrollAnchor&, const ScrollAnchor&) = default;
};

// (line, offset) pairs in reading order.
bool anchor_before(const ScrollAnchor& a, const ScrollAnchor& b);

// The line's full laid-out height, 0 for a line the editor does not show.
float shown_line_height(const NoteEditor& editor, const note_layout::LayoutContext& ctx,
                        LineIdx line);

// The anchor at which the end of the note meets the bottom of a view of the editor's
// viewport height; (0, 0) when the whole note fits. The scroll limit of the wheel, the
// scrollbar and the minimap.
ScrollAnchor largest_scroll_anchor(const NoteEditor& editor, const note_layout::LayoutContext& ctx);

// Moves the anchor by `delta` points (down for positive values), held between the note's
// start and the largest anchor; 0 only applies the limit.
void scroll_by(NoteEditor& editor, const note_layout::LayoutContext& ctx, float delta);

// A top line past the last line becomes the last line with offset 0.
void clamp_scroll_line(NoteEditor& editor);

}  // namespace tavrik
