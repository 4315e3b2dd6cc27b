#include "app/plugins/plugin_queries.h"

#include <algorithm>

namespace tavrik {

std::vector<PluginManifest> plugin_manifests_of(std::vector<InstalledPlugin> plugins) {
    std::vector<PluginManifest> out;
    for (InstalledPlugin& p : plugins) {
        if (auto* manifest = std::get_if<PluginManifest>(&p.loaded)) out.push_back(std::move(*manifest));
    }
    return out;
}

std::vector<std::string> plugins_hearing(std::string_view sender, const std::vector<std::string>& running,
                                         const std::vector<InstalledPlugin>& plugins,
                                         const std::function<bool(std::string_view)>& holds_hear) {
    std::vector<std::string> out;
    for (const std::string& id : running) {
        if (id == sender) continue;
        const PluginManifest* manifest = nullptr;
        for (const InstalledPlugin& p : plugins) {
            manifest = std::get_if<PluginManifest>(&p.loaded);
            if (manifest && manifest->id == id) break;
            manifest = nullptr;
        }
        if (!manifest || std::find(manifest->heard.begin(), manifest->heard.end(), sender) == manifest->heard.end())
            continue;
        if (holds_hear(id)) out.push_back(id);
    }
    return out;
}

bool plugin_held_back(const std::vector<EffectiveGrant>& loaded, std::string_view plugin) {
    for (const EffectiveGrant& grant : loaded) {
        if (grant.id != plugin) continue;
        for (Permission p : {Permission::NotesRead, Permission::Editor}) {
            if (grant.permissions.contains(p) && grant.withheld.contains(p)) return true;
        }
        return false;
    }
    return false;
}

bool menu_item_applies(const PluginMenuTarget& item, std::string_view plugin, std::string_view zone,
                       const std::optional<std::vector<std::string>>& targets, bool plugin_has_editor_grant) {
    if (item.plugin != plugin || item.zone != zone) return false;
    if (targets && std::find(targets->begin(), targets->end(), item.target) == targets->end()) return false;
    return !plugin_has_editor_grant;
}

bool pump_watches(const InstalledPlugin& plugin, const std::set<std::string>& running) {
    return plugin.link_target.has_value() || running.contains(plugin.path.filename().string());
}

void stamps_of_plugin(std::vector<DrawingLibraryItem> items, std::string_view plugin,
                      std::vector<PluginStamp>& stamps) {
    for (DrawingLibraryItem& item : items) stamps.push_back({std::move(item), std::string(plugin)});
}

bool held_back_hearer(const PluginManifest& manifest, std::string_view approved, bool running, const Grants& grants) {
    if (!running) return false;
    if (std::find(manifest.heard.begin(), manifest.heard.end(), approved) == manifest.heard.end()) return false;
    return pending_approval(grants, manifest).has_value();
}

void extend_target_fields(PlainData& target, std::vector<std::pair<std::string, PlainData>> fields) {
    if (!target.as_map()) target = PlainData(ValueMap{});
    auto& map = std::get<ValueMap>(target.data);
    for (auto& [name, value] : fields) map.insert_or_assign(std::move(name), std::move(value));
}

std::size_t plugin_dialog_count(const std::deque<PluginDialog>& queue, std::string_view plugin) {
    return static_cast<std::size_t>(
        std::count_if(queue.begin(), queue.end(), [&](const PluginDialog& e) { return e.plugin == plugin; }));
}

void close_plugin_dialog(std::deque<PluginDialog>& queue, std::string_view plugin, std::uint64_t number) {
    std::erase_if(queue, [&](const PluginDialog& e) { return e.plugin == plugin && e.number == number; });
}

void forget_plugin_dialogs(std::deque<PluginDialog>& queue, std::string_view plugin) {
    std::erase_if(queue, [&](const PluginDialog& e) { return e.plugin == plugin; });
}

}  // namespace tavrik
