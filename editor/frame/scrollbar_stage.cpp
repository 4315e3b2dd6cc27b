// Stage 11 (second half): minimap click or drag, scrollbar thumb drag and the minimap's
// animated visibility; stage 28: scrollbar and minimap painting (the caller opens the span
// "editor: scrollbar" and skips it in compact mode). Both are editor/scroll's.

#include "editor/frame/frame_stages.h"
#include "editor/scroll/scroll_controls.h"

namespace tavrik {

namespace {

ScrollControls controls(EditorFrame& f) {
    ScrollControls c{f.editor, f.layout_ctx()};
    c.rect = f.rect;
    c.scrollbar_id = f.ids.scrollbar;
    c.minimap_id = f.ids.minimap;
    c.minimap_shown_id = f.ids.minimap_shown;
    c.scrollbar = f.scrollbar;
    c.minimap = f.minimap;
    c.pointer = f.input.pointer;
    c.now = f.input.time;
    c.minimap_setting = f.params.minimap;
    c.pictures = f.params.pictures;
    c.font_size = f.params.font_size;
    c.line_width = f.params.line_width;
    return c;
}

}  // namespace

void scrollbar_input_stage(EditorFrame& f) {
    if (f.params.compact) return;
    scroll_controls_input(controls(f));
}

void scrollbar_paint_stage(EditorFrame& f) {
    scroll_controls_paint(controls(f), f.rows, ImGui::GetWindowDrawList());
}

}  // namespace tavrik
