#include "app/plugins/view_pump.h"

#include <system_error>

#include "app/plugins/board_card_kind.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/plugins/views/view_requests.h"
#include "app/process/record/app.h"
#include "app/process/timing_seam.h"
#include "core/value/plain_json.h"
#include "core/vault/note_path.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

const script::ScriptHandle* script_of(App& app, std::string_view plugin) {
    if (!app.plugins) return nullptr;
    auto running = app.plugins->running_scripts.find(plugin);
    return running == app.plugins->running_scripts.end() ? nullptr : &running->second.handle;
}

void put_view(App& app, const ViewDrawRequest& request, PlainData description) {
    put_plugin_view(plugin_views(app), request.key, request.stamp, parse_view(description));
}

const OpenNote* open_note_at(const App& app, const std::filesystem::path& path) {
    for (const OpenNote& note : app.notes)
        if (note.path == path) return &note;
    return nullptr;
}

// Card requests: a note, folder or file card of a running plugin, else an empty card.
void draw_card(App& app, const ViewDrawRequest& request) {
    const script::ScriptHandle* script = script_of(app, request.key.plugin);
    if (!script || !request.key.path) {
        put_view(app, request, PlainData(ValueList{}));
        return;
    }
    std::error_code ec;
    const std::filesystem::path& path = *request.key.path;
    const char* kind = std::filesystem::is_directory(path, ec) ? "folder"
                       : is_note_path(path.generic_string()) ? "note"
                                                              : "file";
    script::send_card(*script, request.key.id.substr(5), kind, path, view_ticket(request.stamp));
}

// A card on an open board: "board/" + kind + "/" + card id, the board's path; its plugin's
// script draws it from the card as scripts see it, else the card is empty.
void draw_board_card(App& app, const ViewDrawRequest& request) {
    const std::string_view rest = std::string_view(request.key.id).substr(6);
    const std::size_t slash = rest.find('/');
    const std::string_view kind = rest.substr(0, slash);
    const std::string_view id = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    const BoardNode* card = nullptr;
    if (request.key.path) {
        for (const OpenBoard& open : app.boards) {
            if (open.path != *request.key.path || !open.editor || !open.editor->board()) continue;
            for (const BoardNode& node : open.editor->board()->nodes)
                if (node.id == id) card = &node;
            break;
        }
    }
    const script::ScriptHandle* script = script_of(app, request.key.plugin);
    if (!script || !card) {
        put_view(app, request, PlainData(ValueList{}));
        return;
    }
    PlainData data = json_to_data(card_for_script(*card)).value_or(PlainData(ValueMap{}));
    script::send_board_card(*script, std::string(kind), request.key.path, std::move(data), view_ticket(request.stamp));
}

// False when the request waits for its note's typing to pause.
bool draw_view(App& app, const ViewDrawRequest& request, double now) {
    std::optional<script::msg::Render::Context> context;
    if (request.key.path) {
        if (const OpenNote* note = open_note_at(app, *request.key.path)) {
            const double since = now - note->last_edit;
            if (since >= 0 && since < kViewTypingPause) {
                if (GuiContext* gui = gui_if_any()) gui->request_repaint_after(kViewTypingPause - since);
                return false;
            }
            const bool reads = plugin_has_permission(app, request.key.plugin, Permission::NotesRead) ||
                               plugin_has_permission(app, request.key.plugin, Permission::Editor);
            context = script::msg::Render::Context{note->path, reads ? note->editor.doc.rope().to_string() : std::string()};
        }
    }
    const script::ScriptHandle* script = script_of(app, request.key.plugin);
    if (!script) {
        put_view(app, request, PlainData(std::string(kViewNotRunning)));
        return true;
    }
    script::send_render(*script, view_ticket(request.stamp), request.key.id, std::move(context));
    return true;
}

}  // namespace

void pump_plugin_views(App& app, double now) {
    if (!app.view_store) return;
    SpanGuard span("pump_scripts: plugins' views");
    PluginViews& store = *app.view_store;
    // What a closed panel's large view held goes with it.
    let_go_of_hidden_views(store);
    std::vector<ViewDrawRequest> draws = std::move(store.requests);
    std::vector<PluginViewAction> actions = std::move(store.actions);
    std::vector<PluginViewValue> values = std::move(store.values);
    std::vector<std::string> commands = std::move(store.commands);
    std::vector<PluginViewQuery> queries = std::move(store.queries);
    store.requests.clear();
    store.actions.clear();
    store.values.clear();
    store.commands.clear();
    store.queries.clear();
    for (ViewDrawRequest& held : store.requeued_view_draws) draws.push_back(std::move(held));
    store.requeued_view_draws.clear();

    for (PluginViewValue& value : values) {
        if (const script::ScriptHandle* script = script_of(app, value.key.plugin))
            script::send_change(*script, value.key.id, value.change.target, std::move(value.change.value), value.key.path);
    }
    for (PluginViewQuery& query : queries) {
        if (const script::ScriptHandle* script = script_of(app, query.key.plugin))
            script::send_suggest(*script, query.key.id, query.target, std::move(query.text), query.key.path);
    }
    std::vector<ViewDrawRequest> held;
    for (ViewDrawRequest& request : draws) {
        if (request.key.id.starts_with("card/")) {
            draw_card(app, request);
        } else if (request.key.id.starts_with("board/")) {
            draw_board_card(app, request);
        } else if (!draw_view(app, request, now)) {
            held.push_back(std::move(request));
        }
    }
    plugin_views(app).requeued_view_draws = std::move(held);
    for (PluginViewAction& action : actions) {
        if (const script::ScriptHandle* script = script_of(app, action.key.plugin))
            script::send_click(*script, action.key.id, action.target, action.key.path);
    }
    for (std::string& command : commands) app.pending_commands.push_back(std::move(command));
}

}  // namespace tavrik
