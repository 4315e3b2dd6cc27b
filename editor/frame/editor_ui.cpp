#include "editor/frame/editor_ui.h"

#include <algorithm>
#include <cmath>

#include "core/document/edit_text.h"
#include "editor/frame/editor_frame.h"
#include "editor/frame/frame_stages.h"
#include "editor/input/editor_commands.h"
#include "editor/input/editor_events.h"
#include "editor/input/find_side.h"
#include "editor/input/table_hooks.h"
#include "core/vault/link_lookup.h"
#include "editor/layout/layout_note.h"
#include "editor/paint/paint_note.h"
#include "editor/parse/parse_note.h"
#include "editor/scroll/scrollbar.h"
#include "editor/table/table_model.h"
#include "editor/timing/edit_span.h"
#include "editor/view/scroll_anchor.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/region.h"

namespace tavrik {

EditorIds editor_ids(std::uint64_t widget_id) {
    Id w = static_cast<Id>(widget_id ^ (widget_id >> 32));
    if (w == 0) w = 1;
    return {w,
            id_with(w, "scrollbar"),
            id_with(w, "minimap"),
            id_with(w, "minimap-shown"),
            id_with(w, "find"),
            id_with(w, "peek")};
}

namespace {

// Stage 3: the application's and the note's macros joined by a line break.
void combine_macros(NoteEditor& e, const EditorParams& p) {
    if (p.app_math_macros == e.macros_app_seen && e.note_math_macros == e.macros_note_seen) return;
    e.macros_app_seen = p.app_math_macros;
    e.macros_note_seen = e.note_math_macros;
    if (e.macros_app_seen.empty()) e.combined_macros = e.macros_note_seen;
    else if (e.macros_note_seen.empty()) e.combined_macros = e.macros_app_seen;
    else e.combined_macros = e.macros_app_seen + "\n" + e.macros_note_seen;
}

// Stage 4.
void make_layout_context(EditorFrame& f) {
    f.layout = std::make_unique<note_layout::NoteLineLayout>(frame_layout_context(f.editor, f.params, f.column));
    f.context = std::make_unique<NoteEditorContext>(NoteEditorContext{f.params, *f.layout, f.output, 0.0});
    copy_frame_settings(f.editor, f.params);
    f.editor.block_outset = f.column.block_outset;
    f.editor.viewport_height = f.rect.GetHeight();
}

// Stage 7.
void interaction_regions(EditorFrame& f) {
    GuiContext& g = gui();
    ImRect area = f.rect;
    area.ClipWithFull(ImGui::GetCurrentWindow()->ClipRect);
    // The scrollbar and the minimap first: the first of overlapping items takes the pointer.
    // A compact editor has no strip: the scrollbar's region is empty.
    const ImRect bar = f.column.strip > 0.0f ? scrollbar_strip(f.rect)
                                             : ImRect(f.rect.Max.x, f.rect.Min.y, f.rect.Max.x, f.rect.Max.y);
    f.scrollbar = interact(bar, f.ids.scrollbar, Sense::drags());
    // The minimap's visibility of the last frame, kept under W with "minimap-shown".
    const float* shown_ptr = g.memory().get<float>(f.ids.minimap_shown);
    const float shown = shown_ptr ? *shown_ptr : 0.0f;
    if (f.params.minimap && !f.params.compact && shown > 0.05f) {
        f.minimap = interact(minimap_strip(f.rect), f.ids.minimap, Sense::click_and_drag());
    }
    const Sense sense = f.writable ? Sense{true, true, false} : Sense{true, false, false};
    // The player cards drawn over the text keep their own buttons' hover and press.
    ImGui::SetNextItemAllowOverlap();
    f.text_area = interact(area, f.ids.text, sense);
    if (f.writable) g.register_focusable(f.ids.text);
    if (f.writable && f.text_area.pressed) g.request_focus(f.ids.text);
    f.text_area.has_focus = g.has_focus(f.ids.text);
    if (AccessNode* node = g.access_tree().node(f.ids.text, f.writable ? AccessRole::TextInput
                                                                         : AccessRole::Document)) {
        node->label = "Note";
        // An unchanged note's text moves over from the last frame's tree, not copied again.
        struct Published {
            Rope::TreeToken tree;
        };
        const Rope& rope = f.editor.doc.rope();
        Published& published = g.memory().get_or_insert<Published>(f.ids.text);
        std::optional<std::string> last;
        if (rope.has_tree(published.tree)) last = g.access_tree().take_last_value(f.ids.text);
        node->value = last ? std::move(last) : rope.to_string();
        published.tree = rope.tree_token();
    }
}

// Stage 8: a press on an open menu keeps the focus in the text.
void focus_hold(EditorFrame& f) {
    GuiContext& g = gui();
    NoteEditor& e = f.editor;
    const bool menu_open =
        e.slash_menu.phase != SlashMenuPhase::Closed || e.link_menu.phase != LinkMenuPhase::Closed;
    if (!f.text_area.has_focus && e.focused && menu_open) {
        const ImVec2 press = ImGui::GetIO().MouseClickedPos[0];
        for (const char* name : {"slash-menu", "link-menu"}) {
            if (auto r = area_rect(make_id(name)); r && r->Contains(press)) {
                g.request_focus(f.ids.text);
                f.text_area.has_focus = true;
                break;
            }
        }
    }
    e.focused = f.text_area.has_focus;
}

// Stage 9.
void snapshot_input(EditorFrame& f) {
    GuiContext& g = gui();
    InputSnapshot& in = f.input;
    in.events = g.events();
    in.time = g.time();
    in.modifiers = g.modifiers();
    for (const InputEvent& ev : in.events) {
        if (ev.kind == InputEvent::Kind::Scroll) {
            in.scroll.x += ev.delta.x;
            in.scroll.y += ev.delta.y;
        }
        if (ev.kind == InputEvent::Kind::PointerButton) {
            if (ev.pressed) {
                // A press carries the modifiers held at that moment.
                in.modifiers.alt |= ev.modifiers.alt;
                in.modifiers.ctrl |= ev.modifiers.ctrl;
                in.modifiers.shift |= ev.modifiers.shift;
                in.modifiers.mac_cmd |= ev.modifiers.mac_cmd;
                in.modifiers.command |= ev.modifiers.command;
            }
            if (ev.button == PointerButton::Primary) {
                if (ev.pressed) in.primary_pressed = true;
                else in.primary_released = true;
            } else if (ev.button == PointerButton::Secondary && ev.pressed) {
                in.secondary_pressed = true;
            }
        }
    }
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMousePosValid(&io.MousePos)) {
        in.pointer = io.MousePos;
        in.hover = io.MousePos;
    }
    in.primary_down = io.MouseDown[0];
}

bool ends_table_edit(const InputEvent& ev) {
    using K = InputEvent::Kind;
    switch (ev.kind) {
    case K::Text:
    case K::Ime:
    case K::PointerMoved:
    case K::PointerGone:
    case K::Scroll: return false;
    case K::Key:
        if (!ev.pressed) return false;
        if (ev.key == Key::Backspace || ev.key == Key::Delete) return false;
        if (ev.key == Key::Enter && ev.modifiers.shift && !ev.modifiers.ctrl && !ev.modifiers.alt)
            return false;
        return true;
    default: return true;
    }
}

}  // namespace

// Stage 10: a table typed into is tidied once the user pauses, clicks or leaves.
void table_tidy_trigger(EditorFrame& f) {
    NoteEditor& e = f.editor;
    const InputSnapshot& in = f.input;
    if (e.pending_table) {
        const bool ended = std::any_of(in.events.begin(), in.events.end(), ends_table_edit);
        if (!e.focused || in.primary_pressed || in.time - e.last_input_time > 1.0 || ended)
            tidy_pending_table(e);
        else
            gui().request_repaint_after(1.05);
    }
    const bool activity = std::any_of(in.events.begin(), in.events.end(), [](const InputEvent& ev) {
        return ev.kind != InputEvent::Kind::PointerMoved;
    });
    if (activity) e.last_input_time = in.time;
}

// Stage 13: the queued commands; a writable note whose text changed scrolls to the caret.
void command_queue_stage(EditorFrame& f) {
    NoteEditor& e = f.editor;
    if (e.command_queue.empty()) return;
    const std::uint64_t before = e.doc.change_counter();
    run_command_queue(e, *f.context);
    if (e.doc.change_counter() != before) {
        if (f.writable) {
            e.reveal_request = true;
        } else {
            // The queue refuses edits of a read-only note; anything that slipped through is
            // taken back, with no redo step left behind.
            while (e.doc.change_counter() != before && e.doc.undo()) e.doc.drop_newest_redo();
        }
    }
}

// Stage 14.
void keyboard_stage(EditorFrame& f) {
    if (!f.writable || !f.editor.focused || !f.params.keys_allowed) return;
    GuiContext& g = gui();
    g.lock_focus(f.ids.text, FocusLock{true, true, true});
    for (const InputEvent& ev : f.input.events) handle_editor_event(f.editor, *f.context, ev);
    if (f.output.copied_text) g.copy_text(*f.output.copied_text);
}

// Stage 16: a single caret on a table's delimiter line, or in a cell's padding, is put where
// the cell's text is; the end of a table line, where typing the line ends, is left alone.
void normalise_table_caret(EditorFrame& f) {
    NoteEditor& e = f.editor;
    if (e.doc.selections().size() != 1 || !e.doc.primary_selection().is_empty()) return;
    const CharIdx caret = e.doc.primary_selection().head;
    const Rope& rope = e.doc.rope();
    TableContext tc = table_context(e);
    const LineIdx line = rope.char_to_line(caret);
    const std::optional<TableRange> range = table_range_at_line(tc, line);
    if (!range || caret == e.doc.line_content_end(line)) return;
    CharIdx target;
    if (auto cell = table_cell_at(tc, caret))
        target = table_cell_char(rope, cell->table_line, cell->row, cell->column, cell->offset);
    else if (line == range->first + 1)
        target = table_cell_char(rope, range->first, 0, 0, 0);
    else
        return;  // in a row still being typed
    if (target != caret) e.doc.set_selection(Selection::caret(target));
}

namespace {

struct CaretPlace {
    float top = 0.0f;     // from the line's top
    float bottom = 0.0f;
    float x = 0.0f;       // from the line's origin
};

CaretPlace caret_in_line(const note_layout::LineLayout& l, std::size_t source_column) {
    CaretPlace out;
    if (!l.shaped) return out;
    std::size_t shown = source_column;
    if (!l.source_to_shown.empty())
        shown = source_column < l.source_to_shown.size() ? l.source_to_shown[source_column]
                                                         : l.source_to_shown.back();
    const ImRect r = l.shaped->pos_from_char(CharIdx(shown));
    out.top = l.top_space + r.Min.y;
    out.bottom = l.top_space + r.Max.y;
    out.x = r.Min.x;
    return out;
}

}  // namespace

// Stage 18: the primary caret is brought into view.
void reveal_stage(EditorFrame& f) {
    NoteEditor& e = f.editor;
    if (!e.reveal_request && !e.reveal_at_top) return;
    const bool at_top = e.reveal_at_top;
    e.reveal_request = false;
    e.reveal_at_top = false;
    const auto& ctx = f.layout_ctx();
    const Rope& rope = e.doc.rope();
    const CharIdx head = e.doc.primary_selection().head;
    const LineIdx line = rope.char_to_line(head);
    const note_layout::LineLayout laid = note_layout::layout_note(e, ctx, line);
    const CaretPlace caret = caret_in_line(laid, head.value - rope.line_to_char(line).value);

    // A wide table row keeps the caret inside the column.
    if (laid.marker.kind == note_layout::MarkerKind::TableRow && laid.marker.column_x) {
        for (const TableRange& t : e.lists.table_ranges) {
            if (!(t.first <= line && line < t.end)) continue;
            const float w = f.column.width - laid.marker.column_inset;
            const float overflow = std::max(laid.marker.column_x->back() - w, 0.0f);
            float& off = e.table_scroll[t.first];
            const float x = caret.x + off;  // the caret's x in the unscrolled row
            const float margin = std::min(w * 0.25f, 32.0f);
            if (x < off + margin) off = x - margin;
            else if (x > off + w - margin) off = x + margin - w;
            off = std::clamp(off, 0.0f, overflow);
            break;
        }
    }

    const float vh = e.viewport_height;
    if (at_top) {
        e.scroll_line = line;
        e.scroll_offset = caret.top;
        scroll_by(e, ctx, -std::min(vh * 0.05f, 24.0f));
        return;
    }
    const float margin = std::min(vh * 0.2f, 90.0f);
    auto place_top = [&] {
        e.scroll_line = line;
        e.scroll_offset = caret.top;
        scroll_by(e, ctx, -margin);
    };
    if (line < e.scroll_line || (line == e.scroll_line && caret.top < e.scroll_offset + margin)) {
        place_top();
        return;
    }
    float y = -e.scroll_offset;
    for (std::uint64_t l = e.scroll_line.value; l < rope.len_lines() && y < vh; ++l) {
        if (l == line.value) {
            if (y + caret.bottom > vh - margin) {
                e.scroll_line = line;
                e.scroll_offset = caret.bottom;
                scroll_by(e, ctx, -(vh - margin));
            }
            return;
        }
        y += shown_line_height(e, ctx, LineIdx(l));
    }
    place_top();
}

TextColumnGeometry frame_text_column(const NoteEditor& editor, const ImRect& rect, const EditorParams& params) {
    return text_column_geometry({rect.Min.x, rect.Max.x, params.font_size, params.line_width, params.compact,
                                 editor.code_language.has_value(), editor.doc.rope().len_lines()});
}

note_layout::LayoutContext frame_layout_context(const NoteEditor& editor, const EditorParams& params,
                                                const TextColumnGeometry& column) {
    note_layout::LayoutContext ctx;
    ctx.fonts = params.fonts;
    ctx.theme = params.theme;
    ctx.available_width = column.width;
    ctx.zoom = column.zoom;
    ctx.first_line_top_space = 0.0f;
    if (const GuiContext* g = gui_if_any()) ctx.pixels_per_point = g->pixels_per_point();
    ctx.pictures = params.pictures;
    ctx.code_blocks = editor.code_blocks.get();
    ctx.highlighter = params.highlighter;
    ctx.parse_options = params.parse_options;
    ctx.links = params.link_lookup;
    ctx.link_folder = params.link_lookup ? (params.note_folder.empty() ? params.link_lookup->root : params.note_folder)
                                         : std::filesystem::path();
    ctx.embeds = params.embed_cache;
    ctx.fs = params.vault_fs;
    ctx.embed_cards = params.embed_cache != nullptr;
    ctx.math_macros = editor.combined_macros;
    ctx.drawn_blocks = &editor.lists.drawn_blocks;
    ctx.formulas = params.formulas;
    ctx.diagrams = params.diagram_pictures;
    return ctx;
}

std::vector<note_layout::PlacedLine> lay_out_visible_rows(const NoteEditor& e, const note_layout::LayoutContext& ctx,
                                                          const ImRect& rect) {
    std::vector<note_layout::PlacedLine> rows;
    const std::size_t count = e.doc.rope().len_lines();
    rows.reserve(static_cast<std::size_t>(rect.GetHeight() / 18.0f) + 2);
    float y = rect.Min.y - e.scroll_offset;
    LineIdx line = note_layout::first_visible_line(e, LineIdx(std::min<std::uint64_t>(e.scroll_line.value, count - 1)));
    while (line.value < count && y < rect.Max.y) {
        note_layout::PlacedLine placed{note_layout::layout_note(e, ctx, line), line.value, y};
        y += note_layout::line_layout_height(placed.layout).full;
        rows.push_back(std::move(placed));
        line = note_layout::first_visible_line(e, LineIdx(line.value + 1));
    }
    return rows;
}

// Stage 19: lays out the blocks that fill the rect.
void visible_rows(EditorFrame& f) {
    EditSpan span("editor: lines laid out");
    f.rows = lay_out_visible_rows(f.editor, f.layout_ctx(), f.rect);
}

// Stage 22.
void caret_line_column(EditorFrame& f) {
    NoteEditor& e = f.editor;
    e.caret_line_column.reset();
    if (!e.focused || !f.writable) return;
    const Rope& rope = e.doc.rope();
    const CharIdx head = e.doc.primary_selection().head;
    const LineIdx line = rope.char_to_line(head);
    e.caret_line_column = std::make_pair(line, head.value - rope.line_to_char(line).value);
}

EditorResponse editor_ui(NoteEditor& editor, const ImRect& rect, const EditorParams& params) {
    EditorFrame f{editor, params, rect, editor_ids(editor.widget_id)};
    f.writable = !params.read_only;
    GuiContext& g = gui();

    // 1. Clamp the scroll position.
    clamp_scroll_line(editor);

    // 2. Geometry.
    f.column = frame_text_column(editor, rect, params);

    // 3. Math macros.
    combine_macros(editor, params);

    // 4. Layout context.
    make_layout_context(f);
    f.context->now = g.time();

    // 5. Parse; a top line inside a column block shown as columns moves to the block's first line.
    parse_note(editor, params);
    if (const BlockGroup* block = note_layout::column_block_at(editor, editor.scroll_line);
        block && editor.scroll_line.value > block->open) {
        editor.scroll_line = LineIdx(block->open);
        editor.scroll_offset = 0.0f;
    }

    // 6. Snapshot of the selections and the edit version.
    f.start_selections = editor.doc.selections();
    f.start_version = editor.doc.change_counter();

    // 7. Interaction regions.
    interaction_regions(f);

    // 8. Focus hold.
    focus_hold(f);

    // 9. Input snapshot.
    snapshot_input(f);
    f.context->now = f.input.time;

    // 10. Table tidy trigger.
    table_tidy_trigger(f);

    // 11. Scroll input: wheel and wide tables here; the minimap and scrollbar drags plug in
    // after the wheel (scrollbar_input_stage).
    scroll_input_stage(f);
    scrollbar_input_stage(f);

    // 12. Pointer input.
    pointer_stage(f);

    // 13. Command queue.
    command_queue_stage(f);

    // 14. Keyboard and clipboard events.
    keyboard_stage(f);

    // 15. Leaving a line in live preview.
    leave_line_stage(f);

    // 16. Parse again; a caret in a table stands in a cell.
    parse_note(editor, params);
    normalise_table_caret(f);

    // 17. Find (its span "editor: find" is opened inside).
    run_find(editor);

    // 18. Reveal the caret.
    reveal_stage(f);

    // 19. Visible rows.
    visible_rows(f);

    // 20. Cursor icon.
    cursor_stage(f);

    // 21. Spelling.
    spelling_stage(f);

    // 22. Caret line and column.
    caret_line_column(f);

    // 23. Painting.
    f.painter = ImGui::GetWindowDrawList();
    f.painter->PushClipRect(rect.Min, rect.Max, true);
    {
        EditSpan span("editor: painted");
        paint_note(f);
        media_blocks_stage(f);
    }
    pictures_and_formulas_stage(f);

    // 24. Accessibility nodes.
    accessibility_stage(f);

    // 25. Drop indicator, other people's carets, the carets, the composition.
    paint_caret_layers(f);
    f.painter->PopClipRect();

    // 26. Popups: the slash menu, else the link menu.
    popups_stage(f);

    // 27. Link peek.
    {
        EditSpan span("editor: link peek");
        link_peek_stage(f);
    }

    // 28. Scrollbar and minimap.
    if (!params.compact) {
        EditSpan span("editor: scrollbar");
        scrollbar_paint_stage(f);
    }

    // 29. Find bar.
    find_bar_stage(f);

    // 30. Response.
    f.response.commands = std::move(editor.app_command_requests);
    editor.app_command_requests.clear();
    return std::move(f.response);
}

}  // namespace tavrik
