#include "app/frame/stages/key_stage.h"

#include <imgui.h>

#include "app/area/editors/editor_params.h"
#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/plugins/plugin_delivery.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/views/view_requests.h"
#include "app/process/record/app.h"
#include "editor/frame/editor_frame.h"
#include "plugin/events/event_hub.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/widgets/text_input.h"
#include "ui/shell/sidebar/tree_rows.h"
#include "ui/views/view_parts/plugin_views.h"

namespace tavrik {
namespace {

bool overlay_holds_keys(const App& app) {
    return modal_open(app) || (app.regions && app.regions->sidebar.rename_target);
}

bool board_in_front_focused(const App& app) {
    if (app.groups.groups.empty()) return false;
    const std::optional<TabId> current = focused_group(app.groups).current;
    if (!current) return false;
    for (const OpenBoard& board : app.boards)
        if (board.tab_id == *current && board.editor) return board.editor->focused() || board.editor->text_focused();
    return false;
}

AppEvent key_event(const PluginKey& key, std::string_view place) {
    app_events::KeyPressed facts{std::string(place), key.name, key.shift, key.ctrl, key.alt, key.command, key.taken,
                                 key.repeat};
    if (key.pressed) return app_events::KeyDown{std::move(facts)};
    return app_events::KeyUp{std::move(facts)};
}

}  // namespace

std::string_view key_place(const KeyFacts& facts) {
    if (facts.palette) return "palette";
    if (facts.editor) return "editor";
    if (facts.board) return "board";
    if (facts.plugin_view) return "plugin";
    if (facts.tree) return "sidebar";
    if (facts.plugin_pressed_last) return "plugin";
    if (facts.wants_text) return "field";
    return "window";
}

void hear_keys(App& app, GuiContext& gui) {
    bool pressed = false;
    for (const InputEvent& e : gui.events()) pressed = pressed || (e.kind == InputEvent::Kind::PointerButton && e.pressed);
    if (pressed) app.last_press_frame = app.frame_number;
    PluginViews& views = plugin_views(app);
    views.frame = app.frame_number;
    if (!app.plugins || overlay_holds_keys(app) || typing_a_secret()) return;
    PluginTable& table = *app.plugins;
    const bool heard = name_matches_patterns(table.events, event_name(app_events::KeyDown{})) ||
                       name_matches_patterns(table.events, event_name(app_events::KeyUp{}));
    const bool taken = table.key_taker && table.running_scripts.contains(*table.key_taker);
    if (!heard && !taken) return;

    KeyFacts facts;
    facts.palette = palette_open(app);
    facts.editor = app.current_note && *app.current_note < app.notes.size() &&
                   gui.has_focus(editor_ids(app.notes[*app.current_note].editor.widget_id).text);
    facts.board = board_in_front_focused(app);
    const std::optional<std::string> view = focused_plugin_view(views, app.frame_number);
    if (view) facts.plugin_view = *view;
    facts.tree = gui.has_focus(sidebar_tree_keys_id());
    facts.plugin_pressed_last = views.pressed && views.pressed->frame >= app.last_press_frame &&
                                views.pressed->frame + 1 >= app.frame_number;
    facts.wants_text = ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput;
    const std::string_view place = key_place(facts);
    const bool keep_from_editor = taken && place == "editor";

    if (heard) {
        for (const InputEvent& e : gui.events()) {
            if (std::optional<PluginKey> key = plugin_key_record(e, keep_from_editor))
                emit_event(app, key_event(*key, place));
        }
    }
    // The editor doesn't act on what the plugin took; chords (Ctrl held) still run.
    if (keep_from_editor)
        gui.remove_events_if([](const InputEvent& e) {
            if (e.kind == InputEvent::Kind::Text) return true;
            return e.kind == InputEvent::Kind::Key && !e.modifiers.command;
        });
}

}  // namespace tavrik
