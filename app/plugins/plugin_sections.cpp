#include "app/plugins/plugin_sections.h"

#include <algorithm>
#include <string>

#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/process/record/app.h"
#include "plugin/events/event_hub.h"
#include "plugin/manifest/plugin_id.h"
#include "ui/shell/plugin_drop/drop_kinds.h"
#include "ui/shell/plugin_drop/section_entries.h"

namespace tavrik {

namespace {

bool items_only(const DropKind& kind) { return kind.kind == DropKind::Kind::SameSection; }

std::string section_id(std::string_view plugin, std::string_view key) { return std::string(plugin) + "/" + std::string(key); }

}  // namespace

bool insert_sidebar_section(App& app, std::string_view id, std::string_view title) {
    return commands::declare_section(plugin_table(app).sidebar_sections, id, title);
}

void remove_sidebar_section(App& app, std::string_view id) {
    std::erase_if(plugin_table(app).sidebar_sections, [&](const commands::PluginSection& s) { return s.id == id; });
}

void set_plugin_section_items(App& app, std::string_view plugin, const script::req::SectionItems& set) {
    std::vector<commands::SectionItem> rows = read_section_items(set.items, app.vault_path);
    if (!plugin_has_permission(app, plugin, Permission::NotesRead))
        for (commands::SectionItem& row : rows) prune_drop_kinds(row, items_only);
    commands::set_section_items(plugin_table(app).sidebar_sections, section_id(plugin, set.key), std::move(rows));
}

void set_plugin_section_drops(App& app, std::string_view plugin, const script::req::SectionDrops& set) {
    std::vector<DropKind> kinds = parse_drop_kinds(std::vector<std::string_view>(set.takes.begin(), set.takes.end()));
    if (!plugin_has_permission(app, plugin, Permission::NotesRead) &&
        std::any_of(kinds.begin(), kinds.end(), [](const DropKind& k) { return !items_only(k); })) {
        plugin_log(app, plugin, 1,
                   "Notes, folders and files are only dropped on sections of plugins that may read notes (notes.read)");
        std::erase_if(kinds, [](const DropKind& k) { return !items_only(k); });
    }
    commands::set_section_rules(plugin_table(app).sidebar_sections, section_id(plugin, set.key), std::move(kinds));
}

const std::vector<commands::PluginSection>& plugin_sidebar_sections(const App& app) {
    static const std::vector<commands::PluginSection> none;
    return app.plugins ? app.plugins->sidebar_sections : none;
}

bool deliver_section_drop(App& app, const sidebar_action::DropOnSection& drop, PlainData told) {
    const std::size_t slash = drop.section.find('/');
    if (slash == std::string::npos) return false;
    const commands::PluginSection* section = commands::find_section(plugin_table(app).sidebar_sections, drop.section);
    if (!section) return false;
    // The sidebar offered the drop; the section's own rules decide again here, as they stand now.
    const commands::SectionItem* row =
        drop.item && drop.item->position == ItemDropPosition::Into ? commands::find_section_item(section->items, drop.item->item) : nullptr;
    const bool taken = (row && row->drop_rules && accepts_drop(*row->drop_rules, drop.dragged, drop.section)) ||
                       accepts_drop(section->rules, drop.dragged, drop.section);
    if (!taken) return false;
    const std::string plugin = drop.section.substr(0, slash);
    PluginTable& table = plugin_table(app);
    auto running = table.running_scripts.find(plugin);
    if (running == table.running_scripts.end()) return false;
    script::send_place_run(running->second.handle, "drop/" + drop.section.substr(slash + 1), "drop", std::move(told));
    return true;
}

void tell_section_item_clicked(App& app, std::string_view section, std::string_view item) {
    const std::size_t slash = section.find('/');
    if (slash == std::string_view::npos || !app.plugins) return;
    Result<std::string> plugin = check_plugin_id(section.substr(0, slash));
    if (!plugin) return;
    PluginEvent clicked;
    clicked.kind = PluginEventKind::SidebarItem;
    clicked.texts = {std::string(section.substr(slash + 1)), std::string(item)};
    post_event_to_plugin(app.plugins->events, *plugin, std::move(clicked));
}

}  // namespace tavrik
