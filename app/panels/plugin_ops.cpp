#include "app/panels/plugin_ops.h"

#include <algorithm>

#include "app/notes/documents/note_tabs.h"
#include "app/plugins/script_start.h"
#include "app/process/record/app.h"

namespace tavrik {

void restart_plugin(App& app, std::string_view plugin_id) { restart_plugin_script(app, plugin_id); }

void queue_editor_command(App& app) {
    if (!app.current_note || *app.current_note >= app.notes.size()) return;
    NoteEditor& editor = app.notes[*app.current_note].editor;
    editor.spell_cache.lines.clear();
    editor.misspelling_map.clear();
    app.focus_editor_request = true;
    if (app.waker) app.waker->wake();
}

void show_plugin_menu_items(const std::vector<PluginMenuItem>& contributed, std::string_view zone,
                            const std::function<std::string(std::string_view)>& display_name,
                            std::vector<MenuEntry>& entries) {
    std::vector<std::pair<std::string, std::vector<MenuEntry>>> groups;
    for (const PluginMenuItem& item : contributed) {
        if (item.zone != zone) continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == item.plugin_id; });
        if (group == groups.end()) {
            groups.emplace_back(item.plugin_id, std::vector<MenuEntry>{});
            group = std::prev(groups.end());
        }
        group->second.push_back(item.entry);
    }
    if (groups.empty()) return;
    entries.push_back(MenuEntry{MenuSeparator{}});
    for (auto& [plugin, items] : groups) {
        if (items.size() == 1) {
            entries.push_back(std::move(items.front()));
        } else {
            entries.push_back(MenuEntry{MenuSubmenu{display_name(plugin), std::move(items)}});
        }
    }
}

void close_notes_under(App& app, std::string_view plugin_id, double now) {
    std::vector<TabId> owned;
    for (const OpenNote& note : app.notes) {
        if (note.owner_plugin && *note.owner_plugin == plugin_id) owned.push_back(note.tab_id);
    }
    for (TabId tab : owned) {
        auto at = std::find_if(app.notes.begin(), app.notes.end(), [&](const OpenNote& n) { return n.tab_id == tab; });
        if (at != app.notes.end()) close_note_tab(app, static_cast<std::size_t>(at - app.notes.begin()), now);
    }
}

}  // namespace tavrik
