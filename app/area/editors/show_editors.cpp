#include "app/area/editors/show_editors.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/area/editors/board_tab.h"
#include "app/area/editors/plugin_trays.h"
#include "app/area/editors/set_context_menu.h"
#include "app/commands/item_lists/plugin_places.h"
#include "app/area/editors/editor_params.h"
#include "app/process/area_state/first_shown.h"
#include "app/area/editors/note_response.h"
#include "app/area/editors/tab_drop.h"
#include "app/process/area_state/view_context.h"
#include "app/commands/runner/command_runner.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/logging/not_in_build.h"
#include "app/process/record/app.h"
#include "app/area/editors/spell_follower.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/vault_notice.h"
#include "editor/code/code_highlighter.h"
#include "editor/frame/editor_frame.h"
#include "editor/frame/editor_ui.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/paint/layers.h"
#include "ui/shell/tabs/tab_strip.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

Id editor_text_id(const NoteEditor& editor) { return editor_ids(editor.widget_id).text; }

bool primary_pressed_in(const ImRect& rect) {
    const std::optional<ImVec2> at = pointer_pressed_at();
    return at && ImGui::GetIO().MouseClicked[0] && rect.Contains(*at);
}

template <class List>
std::optional<std::size_t> index_of_tab(const List& list, TabId tab) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].tab_id == tab) return i;
    return std::nullopt;
}

void show_note_pane(App& app, CommandGui& gui, std::size_t index, const ImRect& rect, bool other_group,
                    WordChecker* speller, double now) {
    OpenNote& note = app.notes[index];
    const TabId tab = note.tab_id;
    const EditorParams params = note_editor_params(app, note, speller);
    EditorResponse response = editor_ui(note.editor, rect, params);
    act_on_note_response(app, gui, index, std::move(response), now);
    // Clicking into a note of another group makes that group and its note the ones in front.
    const std::optional<std::size_t> still = note_index_of_tab(app, tab);
    if (other_group && still && tavrik::gui().has_focus(editor_text_id(app.notes[*still].editor))) place_tab(app, tab, now);
}

void show_view_pane(App& app, CommandGui& gui, std::size_t index, const ImRect& rect, double now) {
    const std::shared_ptr<PluginView> view = app.plugin_view_tabs[index].view;
    if (!view) return;
    const TabId tab = app.plugin_view_tabs[index].tab_id;
    AreaViewContext ctx;
    ctx.theme = &app.theme;
    ctx.fonts = tavrik::gui().fonts;
    ctx.face = &app.face;
    ctx.tree_nodes = &app.tree.nodes;
    ctx.note_index = &app.index;
    ctx.links = &app.links;
    ctx.column = view_column(rect, view->width(), app.settings.line_width);
    ctx.vault_root = app.vault_path;
    if (app.current_note && *app.current_note < app.notes.size()) ctx.current_note = app.notes[*app.current_note].path;
    ctx.recent_notes = app.recent_notes;
    child_region(ctx.column, id_with(make_id("view"), tab), RegionOptions{}, [&] { view->show(ctx); });
    for (const ViewAction& action : ctx.actions) {
        if (action.kind == ViewAction::Kind::RunCommand) {
            run_command_by_id(app, gui, action.target, now);
        } else if (std::optional<std::filesystem::path> path = vault_abs_path(app, action.target)) {
            open_document(app, *path, true, {}, now);
        }
    }
}

void show_drawing_pane(App& app, std::size_t index, const ImRect& rect, bool focused_group, double now) {
    OpenDrawing& drawing = app.drawings[index];
    if (!drawing.editor) return;
    if (focused_group && app.focus_editor_request && keys_free(app) && !app.palette) {
        focus_drawing(tavrik::gui(), drawing.tab_id);
        drawing.editor->focus_canvas();
        app.focus_editor_request = false;
    }
    BoardParams params = board_params(app, drawing.path);
    params.tray_items = drawing_tray_items(app);
    const BoardResponse response = drawing.editor->show(rect, params);
    if (response.tray_click && !response.tray_click->secondary) {
        press_drawing_tray_item(app, drawing, *response.tray_click);
    } else if (response.tray_click) {
        // A tray button's own menu: what its plugin put into "button/drawing-tray/{key}".
        const std::string place = "button/" + std::string(kDrawingTrayPlace) + "/" + response.tray_click->key;
        std::vector<MenuEntry> entries =
            button_menu_items(zone_entries(app), plugin_presence(app), response.tray_click->owner, place);
        const ImVec2 at = pointer_position().value_or(rect.GetCenter());
        if (!entries.empty()) set_context_menu(app, std::move(entries), at.x, at.y, now);
    }
    if (auto notice = drawing.editor->take_notice()) post_warning(app, std::move(notice->first), std::move(notice->second), now);
}

void show_divider(App& app, const EditorAreaLayout& layout, const Divider& d, std::size_t index) {
    const Id id = id_with(make_id("split-divider"), static_cast<std::uint64_t>(index));
    ImRect hit = d.rect;
    hit.Expand(3.0f);
    const Response r = interact(hit, id, Sense::drags());
    const bool side_by_side = d.axis == SplitAxis::Row;
    const bool lit = r.hovered || r.dragged;
    if (lit) tavrik::gui().set_cursor(side_by_side ? CursorIcon::ResizeHorizontal : CursorIcon::ResizeVertical);
    ImRect painted = d.rect;
    // A divider between side-by-side panes also parts their tab strips.
    if (side_by_side && std::abs(d.rect.Min.y - layout.tab_strip_bottom) <= 1.0f) painted.Min.y = layout.tab_strip_top;
    fill(layer_painter(Layer::Middle), painted, 0.0f, lit ? app.theme.accent : app.theme.border);
    if (r.dragged) {
        if (const std::optional<ImVec2> p = pointer_position()) drag_divider(app.groups, d, p->x, p->y);
    }
    if (r.drag_stopped) save_workspace(app);
}

void tab_drop(App& app, const GroupRect& pane, double now) {
    const TabDragPayload* payload = tab_drag_payload();
    const std::optional<ImVec2> p = pointer_position();
    if (!payload || !p || !pane.rect.Contains(*p)) return;
    const DropZone zone = drop_zone(pane.rect, *p);
    const ImRect hint = drop_hint_rect(pane.rect, zone);
    ImDrawList* dl = layer_painter(Layer::Foreground);
    fill(dl, hint, 9.0f, app.theme.accent.scaled(0.12f));
    outline(dl, hint, 9.0f, 1.5f, app.theme.accent.scaled(0.7f));
    if (ImGui::GetIO().MouseReleased[0]) drop_tab_on_group(app, payload->tab_id, pane.group, zone, now);
}

void files_hint(App& app, const KitContext& kit, const ImRect& area) {
    ImRect hint = area;
    hint.Expand(-16.0f);
    ImDrawList* dl = layer_painter(Layer::Foreground);
    fill(dl, hint, 12.0f, app.theme.accent_soft);
    outline(dl, hint, 12.0f, 1.5f, app.theme.accent);
    const char* text = app.current_note ? "Drop to add to this note" : "Drop notes to add them to the vault";
    GalleyPtr galley = layout_face_text(kit.face, text, app.theme.accent, false, 15.0f, 500.0f,
                                        std::max(hint.GetWidth() - 32.0f, 1.0f));
    const ImVec2 c = hint.GetCenter();
    draw_text(dl, galley, {c.x - width_of(galley) * 0.5f, c.y - height_of(galley) * 0.5f}, app.theme.accent);
}

bool nothing_open(const App& app) {
    return app.notes.empty() && app.plugin_view_tabs.empty() && app.boards.empty() && app.drawings.empty();
}

}  // namespace

ImRect view_column(const ImRect& pane, const ViewWidth& width, float line_width) {
    if (width.kind == ViewWidth::Kind::Full) return pane;
    const float asked = width.kind == ViewWidth::Kind::LineWidth ? line_width : width.points;
    const float w = std::max(std::min(asked, pane.GetWidth() - 48.0f), 120.0f);
    const float left = pane.GetCenter().x - w * 0.5f;
    return ImRect(left, pane.Min.y, left + w, pane.Max.y);
}

void show_editors(App& app, CommandGui& gui, const KitContext& kit, const EditorAreaLayout& layout, double now) {
    SpanGuard span("show_editors");
    GuiContext& g = tavrik::gui();

    // The note in front takes the keyboard back when something that held it went away.
    if (app.current_note && *app.current_note < app.notes.size() && app.focus_editor_request && !app.palette &&
        !app.settings_window_open && !layout.sidebar_renaming) {
        g.request_focus(editor_text_id(app.notes[*app.current_note].editor));
        app.focus_editor_request = false;
    }

    if (nothing_open(app)) {
        if (!app.empty_area_since) app.empty_area_since = now;
        if (!layout.empty_area) {
            note_not_in_build("the empty editor area");
        } else if (std::optional<commands::Command> command = layout.empty_area(layout.area, now - *app.empty_area_since)) {
            run_command(app, gui, *command, now);
        }
        return;
    }
    app.empty_area_since.reset();

    if (app.highlighter) app.highlighter->take_highlight_results();
    WordChecker* speller = spell_checker_for_editors(app);

    const GroupId focused_at_start = app.groups.focused;
    for (const GroupRect& pane : layout.panes) {
        const EditorGroup* group = find_group(app.groups, pane.group);
        if (!group || !group->current) continue;
        const TabId tab = *group->current;
        const bool other_group = pane.group != focused_at_start;
        if (const std::optional<std::size_t> note = note_index_of_tab(app, tab)) {
            show_note_pane(app, gui, *note, pane.rect, other_group, speller, now);
            continue;
        }
        if (const std::optional<std::size_t> view = index_of_tab(app.plugin_view_tabs, tab)) {
            show_view_pane(app, gui, *view, pane.rect, now);
        } else if (const std::optional<std::size_t> board = index_of_tab(app.boards, tab)) {
            board_tab_ui(app, gui, *board, pane.rect, !other_group, now);
        } else if (const std::optional<std::size_t> drawing = index_of_tab(app.drawings, tab)) {
            show_drawing_pane(app, *drawing, pane.rect, !other_group, now);
        } else {
            continue;
        }
        // Views, boards and drawings of another group come to the front on a primary press.
        if (other_group && g.window_focused() && primary_pressed_in(pane.rect)) place_tab(app, tab, now);
    }

    for (std::size_t i = 0; i < layout.dividers.size(); ++i) show_divider(app, layout, layout.dividers[i], i);
    for (const GroupRect& pane : layout.panes) tab_drop(app, pane, now);
    if (layout.files_over) files_hint(app, kit, layout.area);
}

}  // namespace tavrik
