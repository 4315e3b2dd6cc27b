#include "app/plugins/script_start.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "app/plugins/plugin_diagrams.h"
#include "app/plugins/plugin_files.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_pump.h"
#include "app/plugins/plugin_queries.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/plugins/table_changes.h"
#include "app/plugins/wake_pacer.h"
#include "app/process/record/app.h"
#include "app/process/vault/secret_store_choice.h"
#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "fs/sealed_vault.h"
#include "plugin/manifest/plugin_id.h"
#include "plugin/net/session_registry.h"
#include "plugin/plugin_folders.h"
#include "plugin/plugin_store.h"
#include "plugin/vaults_list.h"
#include "script/api/install_api.h"
#include "shared/hex.h"
#include "shared/semver.h"

namespace tavrik {

namespace {

constexpr Permission kVaultKeeps[] = {Permission::NotesRead, Permission::NotesWrite, Permission::FilesRead,
                                      Permission::FilesWrite, Permission::Editor, Permission::Keys,
                                      Permission::ClipboardRead};

PluginEvent own_event(PluginOwnEvent own) {
    PluginEvent event;
    event.kind = PluginEventKind::Plugin;
    event.own = own;
    return event;
}

// A plain folder lets plugins in; an encrypted vault when its head says so or vaults.toml lists
// the plugin under its id (in hex); a vault without an id lets no plugin in by the list.
bool vault_lets_plugin_in(App& app, std::string_view plugin) {
    if (!app.fs || app.fs->is_on_disk()) return true;
    std::shared_ptr<SealedVault> sealed = app.fs->as_sealed();
    if (!sealed) return false;
    if (plugins_may_have_vault(*sealed)) return true;
    const VaultId id = sealed_vault_id(*sealed);
    return vault_allows_plugin(plugin_table(app).vaults, hex_encode(std::span<const std::uint8_t>(id)), plugin);
}

// The store file's version moves to the manifest's; "plugin.updated" when it changed.
void record_version(App& app, const PluginManifest& manifest) {
    const std::optional<std::filesystem::path> home = plugin_data_home(app);
    if (!home) return;
    const std::filesystem::path path = store_toml_path(*home, manifest.id);
    Store store;
    if (FsResult<std::string> text = read_disk_file(path)) {
        Result<Store> parsed = parse_store(*text);
        if (!parsed) return;
        store = std::move(*parsed);
    }
    const std::string version = format_version(manifest.version);
    std::string previous = store.version != version ? store.version : std::string();
    set_store_version(store, version);
    Result<std::string> text = store_text(store);
    if (!text) return;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error || !write_file_atomic(path, *text)) return;
    if (!previous.empty()) {
        PluginEvent updated = own_event(PluginOwnEvent::Updated);
        updated.texts = {std::move(previous), version};
        queue_plugin_event(app, manifest.id, std::move(updated));
    }
}

}  // namespace

std::optional<EffectiveGrant> effective_grant(App& app, const PluginManifest& manifest) {
    PluginTable& table = plugin_table(app);
    std::optional<EffectiveGrant> grant = grant_for(table.grants, manifest);
    if (!grant) return grant;
    if (!vault_lets_plugin_in(app, manifest.id))
        for (Permission p : kVaultKeeps) grant->withheld.insert(p);
    return grant;
}

std::vector<PluginManifest> allowed_plugin_manifests(App& app) {
    std::vector<PluginManifest> out;
    for (PluginManifest& manifest : plugin_manifests_of(plugin_table(app).installed_plugins))
        if (effective_grant(app, manifest)) out.push_back(std::move(manifest));
    return out;
}

std::function<void()> plugin_wake_poker(App& app) {
    PluginTable& table = plugin_table(app);
    if (!table.wake_pacer && app.waker)
        table.wake_pacer = std::make_shared<WakePacer>([waker = app.waker] { waker->wake(); }, kPluginFrameGap);
    return table.wake_pacer ? table.wake_pacer->poker() : std::function<void()>{};
}

void wake_for_plugins(App& app) {
    if (std::function<void()> poke = plugin_wake_poker(app)) poke();
}

void queue_plugin_event(App& app, std::string_view plugin, PluginEvent event) {
    post_plugin_event(plugin_table(app).events, std::string(plugin), std::move(event));
    // The pump hands it over in a frame: an idle window draws one, at the plugins' rate.
    wake_for_plugins(app);
}

void announce_held_back(App& app, const PluginManifest& manifest) {
    std::optional<EffectiveGrant> grant = effective_grant(app, manifest);
    if (!grant) return;
    std::vector<std::string> names;
    for (Permission p : grant->permissions.members())
        if (grant->withheld.contains(p)) names.emplace_back(permission_name(p));
    if (!names.empty()) {
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
        plugin_log(app, manifest.id, 2, "This vault keeps " + joined + " from it");
    }
    PluginEvent held = own_event(PluginOwnEvent::HeldBack);
    held.list = std::move(names);
    queue_plugin_event(app, manifest.id, std::move(held));
}

void hand_plugins_their_grants(App& app) {
    PluginTable& table = plugin_table(app);
    std::vector<PluginManifest> running;
    for (const auto& [id, script] : table.running_scripts)
        if (const PluginManifest* manifest = find_loaded_plugin(table, id)) running.push_back(*manifest);
    for (const PluginManifest& manifest : running) {
        std::optional<EffectiveGrant> grant = effective_grant(app, manifest);
        auto found = table.running_scripts.find(manifest.id);
        if (!grant || found == table.running_scripts.end()) continue;
        (void)found->second.handle.inbox.send(script::msg::Grant{*grant});
        announce_held_back(app, manifest);
    }
}

Result<void> allow_plugin_here(App& app, std::string_view plugin, bool allow) {
    if (!app.fs) return {};
    std::shared_ptr<SealedVault> sealed = app.fs->as_sealed();
    if (!sealed) return {};
    PluginTable& table = plugin_table(app);
    const VaultId id = sealed_vault_id(*sealed);
    set_vault_plugin(table.vaults, hex_encode(std::span<const std::uint8_t>(id)), plugin, allow);
    plugin_table_changed(app);
    hand_plugins_their_grants(app);
    if (!app.config_home) return {};
    const std::filesystem::path path = vaults_toml_path(*app.config_home);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return make_error(error.message());
    return write_file_atomic(path, vaults_list_text(table.vaults));
}

void tell_setting_changed(App& app, std::string_view plugin, std::string_view key) {
    if (!check_plugin_id(plugin) || !plugin_enabled(plugin_table(app).grants, plugin)) return;
    plugin_log(app, plugin, 2, "Told it its setting " + std::string(key) + " changed");
    PluginEvent changed = own_event(PluginOwnEvent::SettingChanged);
    changed.texts = {std::string(key)};
    queue_plugin_event(app, plugin, std::move(changed));
}

void start_plugin_script(App& app, const PluginManifest& manifest) {
    PluginTable& table = plugin_table(app);
    table.compile_errors.erase(manifest.id);
    if (table.stopped_plugins.erase(manifest.id) > 0) {
        table.settings_pages_stale = true;
        ++table.generation;
    }
    queue_plugin_event(app, manifest.id, own_event(PluginOwnEvent::Loaded));
    record_version(app, manifest);
    queue_plugin_event(app, manifest.id, own_event(PluginOwnEvent::Ready));
    announce_held_back(app, manifest);
    std::optional<EffectiveGrant> grant = effective_grant(app, manifest);
    // A preview's plugins keep their data in the preview's own folder.
    const std::optional<std::filesystem::path> home = plugin_data_home(app);
    if (!home || !grant) return;
    if (app.preview_mode && !grant->withheld.empty()) {
        std::string joined;
        for (const std::string& name : grant->withheld.names()) joined += (joined.empty() ? "" : ", ") + name;
        plugin_log(app, manifest.id, 1, "A preview holds back " + joined + ": tavrik preview --trust gives them");
    }
    const InstalledPlugin* installed = find_installed_plugin(table, manifest.id);
    if (!installed) return;
    // A preview runs only the plugins it was given; its sample plugins are there for the look.
    if (app.preview_mode && std::none_of(table.preview_plugins.begin(), table.preview_plugins.end(),
                                       [&](const InstalledPlugin& p) { return p.path == installed->path; }))
        return;
    table.plugin_change_stamps[manifest.id] = newest_plugin_change(installed->path, installed->link_target.has_value());

    script::ScriptStart start;
    start.manifest = manifest;
    start.folder = installed->path;
    start.grant = *grant;
    start.data_folder = store_toml_path(*home, manifest.id).parent_path();
    if (app.vault_path && app.fs && app.fs->is_on_disk()) start.vault_folder = *app.vault_path;
    start.secrets = secret_store(app, 0.0);
    start.services.modules = script::api::api_installers();
    // The scripts' wakes are paced: what a script asks within a gap is handled and drawn in
    // one frame.
    std::function<void()> wake = plugin_wake_poker(app);
    RunningScript running;
    running.handle = script::spawn_script_host(std::move(start), [wake] {
        if (wake) wake();
    });
    running.events_key = manifest.id;
    table.running_scripts.insert_or_assign(manifest.id, std::move(running));
    plugin_log(app, manifest.id, 3, "Script started");
}

void stop_plugin_script(App& app, std::string_view plugin) {
    PluginTable& table = plugin_table(app);
    auto found = table.running_scripts.find(plugin);
    if (found == table.running_scripts.end()) return;
    const std::string id(plugin);
    queue_plugin_event(app, id, own_event(PluginOwnEvent::Unloading));
    socket_registry().close_plugin_sockets(id);
    std::optional<EffectiveGrant> grant;
    if (const PluginManifest* manifest = find_loaded_plugin(table, id)) grant = effective_grant(app, *manifest);
    deliver_plugin_events(app, id, found->second, grant);
    table.running_scripts.erase(found);
    forget_plugin_ui(app, id);
    forget_plugin_block_languages(app, id);
    if (app.sound) stop_plugin_sounds(*app.sound, id);
}

void restart_plugin_script(App& app, std::string_view plugin) {
    const std::string id(plugin);
    stop_plugin_script(app, id);
    PluginTable& table = plugin_table(app);
    if (app.config_home) table.installed_plugins = list_plugin_folders(*app.config_home);
    plugin_table_changed(app);
    apply_plugin_looks(app);
    if (const PluginManifest* manifest = find_loaded_plugin(table, id)) {
        const PluginManifest copy = *manifest;
        start_plugin_script(app, copy);
        plugin_log(app, id, 2, "Reloaded");
    }
}

Result<void> set_plugin_turned_on(App& app, std::string_view plugin, bool on) {
    PluginTable& table = plugin_table(app);
    set_plugin_enabled(table.grants, plugin, on);
    table.settings_pages_stale = true;
    plugin_table_changed(app);
    // A preview keeps the change in memory: the user's grants.toml stays as it was.
    if (!app.preview_mode) {
        if (!app.config_home) return make_error(std::string("there's no configuration folder to keep it in"));
        if (Result<void> saved = save_grants(grants_toml_path(*app.config_home), table.grants); !saved) return saved;
    }
    apply_plugin_looks(app);
    if (!on) {
        stop_plugin_script(app, plugin);
        if (const PluginManifest* manifest = find_loaded_plugin(table, plugin)) {
            const PluginManifest copy = *manifest;
            forget_plugin_contributions(app, copy);
        }
    } else if (const PluginManifest* manifest = find_loaded_plugin(table, plugin)) {
        const PluginManifest copy = *manifest;
        start_plugin_script(app, copy);
    }
    return {};
}

std::optional<std::int64_t> newest_plugin_change(const std::filesystem::path& folder, bool whole_folder) {
    std::optional<std::int64_t> newest;
    std::vector<std::filesystem::path> stack{folder};
    while (!stack.empty()) {
        std::filesystem::path at = std::move(stack.back());
        stack.pop_back();
        std::error_code error;
        std::filesystem::directory_iterator it(at, error), end;
        for (; !error && it != end; it.increment(error)) {
            const std::filesystem::directory_entry& entry = *it;
            std::error_code detail;
            const std::string name = entry.path().filename().string();
            if (entry.is_symlink(detail) && entry.is_directory(detail)) continue;
            if (!detail && entry.is_directory(detail)) {
                if (stack.size() < 64 && !name.starts_with(".")) stack.push_back(entry.path());
                continue;
            }
            if (detail) continue;
            const std::size_t dot = name.rfind('.');
            const bool script_file = dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "rn";
            if (!whole_folder && !script_file) continue;
            const auto written = entry.last_write_time(detail);
            if (detail) continue;
            const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::file_clock::to_sys(written).time_since_epoch())
                                        .count();
            if (!newest || ns > *newest) newest = ns;
        }
    }
    return newest;
}

}  // namespace tavrik
