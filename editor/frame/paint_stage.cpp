// Stages 23 and 25: the note's painting and the caret layers, handed to editor/paint.

#include "editor/frame/frame_stages.h"
#include "editor/paint/paint_note.h"
#include "ui/gui/gui_context.h"

namespace tavrik {

namespace {

NotePaint paint_input(EditorFrame& f) {
    NotePaint p{f.editor, f.rows, *f.params.theme};
    p.fonts = f.params.fonts;
    p.rect = f.rect;
    p.column_left = f.column.left;
    p.column_width = f.column.width;
    p.writable = f.writable;
    p.focused = f.editor.focused;
    p.now = f.input.time;
    p.caret_blink = f.params.caret_blink;
    if (f.input.pointer && f.rect.Contains(*f.input.pointer)) p.pointer = f.input.pointer;
    p.table_drag = f.editor.drag_mode == DragMode::TableScroll
                       ? std::optional<std::uint64_t>(f.editor.pointer.anchor_start.value)
                       : std::nullopt;
    return p;
}

}  // namespace

void paint_note(EditorFrame& f) {
    const NotePaint p = paint_input(f);
    const PaintRequests r = paint_note_body(f.painter, p);
    if (r.repaint_after) gui().request_repaint_after(*r.repaint_after);
}

void paint_caret_layers(EditorFrame& f) {
    const NotePaint p = paint_input(f);
    const PaintRequests r = paint_carets(f.painter, p);
    GuiContext& g = gui();
    if (r.repaint_after) g.request_repaint_after(*r.repaint_after);
    if (r.ime_at) g.set_ime_position(*r.ime_at);
    else g.set_ime_position(ImVec2(f.rect.Min.x, f.rect.Min.y + 20.0f));
}

}  // namespace tavrik
