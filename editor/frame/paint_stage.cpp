// Stages 23 and 25: the note's painting, the drop indicator and the caret layers.

#include <algorithm>

#include "editor/frame/frame_stages.h"
#include "editor/paint/paint_note.h"
#include "editor/view/char_at_point.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/shapes.h"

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

// While the application drags a file over a writable note: a bar where it would land, and on
// the release the drop.
void drop_indicator(EditorFrame& f, const NotePaint& p) {
    const InputSnapshot& in = f.input;
    if (!f.writable || !p.pointer || !drop_payload_present()) return;
    NoteEditor& e = f.editor;
    const CharIdx at = char_at_point(e, f.rows, f.column.left, p.pointer->x, p.pointer->y);
    if (auto place = place_of_char(p, at)) {
        const float x = place->caret.Min.x;
        fill_rect(f.painter, ImRect(x - 1.5f, place->caret.Min.y - 1.0f, x + 1.5f, place->ascent_bottom + 1.0f),
                  CornerRadii::same(1.0f), p.theme.accent);
    }
    GuiContext& g = gui();
    g.set_cursor(CursorIcon::Grabbing);
    const bool released = std::any_of(in.events.begin(), in.events.end(), [](const InputEvent& ev) {
        return ev.kind == InputEvent::Kind::PointerButton && !ev.pressed;
    });
    if (!released) return;
    const std::optional<DropText> drop = take_drop_text();
    if (!drop) return;
    e.doc.set_selection(Selection::caret(at));
    if (drop->as_block) e.doc.insert_block(drop->text);
    else e.doc.insert_text(drop->text);
    g.request_focus(f.ids.text);
    e.reveal_request = true;
}

}  // namespace

void paint_note(EditorFrame& f) {
    const NotePaint p = paint_input(f);
    const PaintRequests r = paint_note_body(f.painter, p);
    if (r.repaint_after) gui().request_repaint_after(*r.repaint_after);
}

void paint_caret_layers(EditorFrame& f) {
    const NotePaint p = paint_input(f);
    drop_indicator(f, p);
    const PaintRequests r = paint_carets(f.painter, p);
    GuiContext& g = gui();
    if (r.repaint_after) g.request_repaint_after(*r.repaint_after);
    // Where text input happens: the caret, or the editor's top-left corner without one.
    if (r.ime_at) g.set_ime_position(*r.ime_at);
    else if (p.focused) g.set_ime_position(ImVec2(f.rect.Min.x, f.rect.Min.y + 20.0f));
}

}  // namespace tavrik
