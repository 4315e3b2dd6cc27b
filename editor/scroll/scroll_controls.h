#pragma once
// The scrollbar and minimap in the editor's frame: the input half (thumb and minimap drags and
// the minimap's animated visibility) early in the frame, the painting half late. What they keep
// between frames (the cached scroll limit, the minimap's line table and geometry) lives in the
// toolkit's memory under the editor's "scrollbar" and "minimap" ids; the drags in the editor.

#include <optional>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/layout/laid_line.h"
#include "editor/layout/layout_context.h"
#include "editor/scroll/minimap.h"
#include "editor/scroll/scrollbar.h"
#include "ui/kit/gui/response.h"

namespace tavrik {

struct NoteEditor;

struct ScrollControls {
    NoteEditor& editor;
    const note_layout::LayoutContext& layout;
    ImRect rect;
    Id scrollbar_id = 0;
    Id minimap_id = 0;
    Id minimap_shown_id = 0;
    Response scrollbar;
    std::optional<Response> minimap;
    std::optional<ImVec2> pointer;
    double now = 0.0;
    bool minimap_setting = false;
    // The picture store, asked for sizes it knows without loading; none: no size is known.
    note_layout::PictureSource* pictures = nullptr;
    float font_size = 16.0f;
    float line_width = 720.0f;
};

// The bottom limit through the cache: recomputed when the note, the layout widths, the view's
// height, focus, preview flags, generations or the caret's line change, or after a second.
ScrollLimit cached_scroll_limit(const ScrollControls& c);

// The thumb for the current position (for hit tests and the drag).
Thumb scrollbar_thumb(const ScrollControls& c, bool last_line_visible);

void scroll_controls_input(const ScrollControls& c);
void scroll_controls_paint(const ScrollControls& c, const std::vector<note_layout::PlacedLine>& rows,
                           ImDrawList* painter);

}  // namespace tavrik
