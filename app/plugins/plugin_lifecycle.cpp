#include "app/plugins/plugin_lifecycle.h"

#include <chrono>
#include <cstdint>
#include <set>
#include <system_error>
#include <utility>

#include "app/plugins/plugin_table.h"
#include "app/plugins/script_start.h"
#include "app/plugins/table_changes.h"
#include "app/process/logging/not_in_build.h"
#include "app/process/record/app.h"
#include "plugin/grants.h"
#include "shared/semver.h"
#include "ui/shell/notices/notice_center.h"
#include "plugin/plugin_folders.h"
#include "plugin/manifest/plugin_id.h"
#include "app/process/logging/log.h"

namespace tavrik {

namespace {

FolderStamp folder_stamp(const std::filesystem::path& folder) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(folder, error);
    std::optional<std::int64_t> time;
    if (!error) time = written.time_since_epoch().count();
    return {folder.filename().string(), time};
}

// Each plugin folder's name and modified time (none when its metadata can't be read).
std::set<FolderStamp> plugin_folder_snapshot(const std::vector<InstalledPlugin>& plugins) {
    std::set<FolderStamp> stamps;
    for (const InstalledPlugin& plugin : plugins) stamps.insert(folder_stamp(plugin.path));
    return stamps;
}

// The same stamps read from the plugins folder itself: its folders (and links to folders)
// whose names don't start with ".", as list_plugin_folders takes them.
std::set<FolderStamp> plugins_folder_stamps(const std::filesystem::path& plugins) {
    std::set<FolderStamp> stamps;
    std::error_code ec;
    std::filesystem::directory_iterator it(plugins, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code st;
        if (name.empty() || name.starts_with(".") || !std::filesystem::is_directory(std::filesystem::status(it->path(), st)))
            continue;
        stamps.insert(folder_stamp(it->path()));
    }
    return stamps;
}

}  // namespace

void refresh_plugins(App& app) {
    PluginTable& table = plugin_table(app);
    // A preview runs without a configuration home: only its own plugins are listed.
    if (!app.config_home && table.preview_plugins.empty()) return;
    table.installed_plugins = app.config_home ? list_plugin_folders(*app.config_home) : std::vector<InstalledPlugin>{};
    // A plugin added, removed or changed since the last refresh reads its secrets from the
    // keychain again. The stamps are kept from then: read now, the old entries' folders would
    // give the same times as the new ones.
    const std::set<FolderStamp> before = std::exchange(table.folder_stamps, plugin_folder_snapshot(table.installed_plugins));
    const std::set<FolderStamp>& after = table.folder_stamps;
    if (app.keychain) {
        std::set<std::string> changed;
        for (const FolderStamp& stamp : before)
            if (!after.contains(stamp)) changed.insert(stamp.first);
        for (const FolderStamp& stamp : after)
            if (!before.contains(stamp)) changed.insert(stamp.first);
        for (const std::string& name : changed) app.keychain->forget_prefix(name + "/");
    }
    table.grants = app.config_home ? load_grants(grants_toml_path(*app.config_home)) : Grants{};
    table.grants_changed = true;
    table.vaults = app.config_home ? load_vaults_list(vaults_toml_path(*app.config_home)) : VaultsList{};
    // A preview's plugins take the place of installed ones with their ids, granted in memory
    // only what they ask, less what a preview holds back.
    for (const InstalledPlugin& preview : table.preview_plugins) {
        if (const auto* manifest = std::get_if<PluginManifest>(&preview.loaded)) {
            std::erase_if(table.installed_plugins, [&](const InstalledPlugin& p) {
                const auto* other = std::get_if<PluginManifest>(&p.loaded);
                return other && other->id == manifest->id;
            });
            grant_plugin(table.grants, *manifest);
            std::vector<Permission> held{Permission::Ipc};
            if (!table.preview_trust)
                for (Permission p : {Permission::Net, Permission::Accounts, Permission::ClipboardRead, Permission::LinksOpen})
                    held.push_back(p);
            hold_back_permissions(table.grants, *manifest, held);
        }
        table.installed_plugins.push_back(preview);
    }
    table.settings_pages_stale = true;
    plugin_table_changed(app);
}

bool follow_plugins_folder(App& app) {
    PluginTable& table = plugin_table(app);
    if (!app.config_home || app.preview_mode || !table.preview_plugins.empty()) return false;
    const std::set<FolderStamp> now = plugins_folder_stamps(*app.config_home / "plugins");
    if (now == table.folder_stamps) return false;
    // A folder written less than a second ago may still be being written: read it next time.
    const auto recent = std::chrono::file_clock::now().time_since_epoch() - std::chrono::seconds(1);
    for (const FolderStamp& stamp : now)
        if (!table.folder_stamps.contains(stamp) && stamp.second &&
            std::chrono::file_clock::duration(*stamp.second) > recent)
            return false;
    refresh_plugins(app);
    apply_plugin_looks(app);
    return true;
}

std::vector<InstalledPlugin> read_preview_plugins(const std::vector<std::filesystem::path>& folders) {
    std::vector<InstalledPlugin> out;
    for (const std::filesystem::path& folder : folders) {
        InstalledPlugin plugin;
        plugin.path = folder;
        plugin.loaded = check_plugin_folder(folder);
        plugin.readme = find_readme(folder, std::get_if<PluginManifest>(&plugin.loaded));
        out.push_back(std::move(plugin));
    }
    return out;
}

void start_plugin_scripts(App& app) {
    for (const PluginManifest& manifest : allowed_plugin_manifests(app)) start_plugin_script(app, manifest);
    tell_waiting_plugins(app);
}

namespace {

// The notice with Review for a plugin that waits for the person to allow it; none when it
// doesn't wait.
std::optional<Notice> waiting_notice(const PluginTable& table, const PluginManifest& manifest) {
    const std::optional<PendingApproval> pending = pending_approval(table.grants, manifest);
    if (!pending) return std::nullopt;
    // Installed from the command line, it would otherwise wait unseen in Settings › Plugins.
    const bool first = !table.grants.plugins.contains(manifest.id);
    // It stays until closed: the plugin doesn't run until the person answers.
    return Notice::warning(first ? manifest.name + " is installed and waits for you to allow it"
                                 : manifest.name + " " + format_version(manifest.version) +
                                       " asks for more than you allowed: it waits for you to allow it")
        .with_action("Review", std::string(kReviewPluginCommand) + manifest.id)
        .sticky();
}

}  // namespace

void tell_waiting_plugins(App& app) {
    if (!app.plugins || app.preview_mode) return;
    PluginTable& table = plugin_table(app);
    for (const InstalledPlugin& installed : table.installed_plugins) {
        const auto* manifest = std::get_if<PluginManifest>(&installed.loaded);
        if (!manifest) continue;
        if (std::optional<Notice> notice = waiting_notice(table, *manifest)) post_notice(app.notices.sender, std::move(*notice));
    }
}

void tell_installed_plugin(App& app, std::string_view plugin_id) {
    if (!app.plugins || app.preview_mode || !check_plugin_id(plugin_id)) return;
    refresh_plugins(app);
    apply_plugin_looks(app);
    PluginTable& table = plugin_table(app);
    for (const InstalledPlugin& installed : table.installed_plugins) {
        const auto* manifest = std::get_if<PluginManifest>(&installed.loaded);
        if (!manifest || manifest->id != plugin_id) continue;
        log_at(LogLevel::Info, "tavrik_app::plugins", "The command line installed " + manifest->id);
        // A running one is stopped and asked about by the pump's watch of its files.
        if (table.running_scripts.contains(manifest->id)) return;
        if (std::optional<Notice> notice = waiting_notice(table, *manifest)) post_notice(app.notices.sender, std::move(*notice));
        return;
    }
}

void emit_app_ready(App& app) { emit_event(app, app_events::AppReady{}); }

void emit_event(App& app, AppEvent event) {
    const std::string_view name = event_name(event);
    if (app.event_observer) app.event_observer(name, event_payload(event));
    if (!app.plugins || !name_matches_patterns(app.plugins->events, name)) return;
    broadcast_event(app.plugins->events, plugin_event(std::move(event)));
}

void tell_plugins_unloading(App& app) {
    if (!app.plugins) return;
    for (const PluginManifest& manifest : allowed_plugin_manifests(app)) {
        PluginEvent unloading;
        unloading.kind = PluginEventKind::Plugin;
        unloading.own = PluginOwnEvent::Unloading;
        queue_plugin_event(app, manifest.id, std::move(unloading));
    }
    pump_scripts(app, 0.0);
}

void stop_plugin_scripts(App& app) {
    if (!app.plugins) return;
    // Each handle sends its script the stop message as it goes; the threads are not waited for.
    app.plugins->running_scripts.clear();
}

}  // namespace tavrik
