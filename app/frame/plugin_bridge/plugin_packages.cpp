#include "app/frame/plugin_bridge/plugin_packages.h"

#include <memory>
#include <utility>
#include <variant>

#include "app/panels/plugin_ops.h"
#include "app/plugins/approval_prompt.h"
#include "app/plugins/package_review.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/script_start.h"
#include "app/process/file_dialogs.h"
#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"
#include "app/process/vault/secret_store_choice.h"
#include "plugin/grants.h"
#include "plugin/manifest/plugin_id.h"
#include "plugin/net/session_registry.h"
#include "plugin/package/package_install.h"
#include "plugin/plugin_folders.h"
#include "plugin/plugin_secrets.h"
#include "shared/log_record.h"
#include "shared/utf8.h"
#include "ui/pages/plugins/plugin_facts.h"

namespace tavrik {
namespace {

constexpr std::string_view kPreviewKeeps = "A preview leaves your plugins as they are";

const InstalledPlugin* installed_by_key(const PluginTable& table, std::string_view key) {
    for (const InstalledPlugin& plugin : table.installed_plugins)
        if (plugin_key(plugin) == key) return &plugin;
    return nullptr;
}

}  // namespace

void remove_plugin(App& app, std::string_view plugin, bool keep_data, double now) {
    if (app.preview_mode) {
        set_status_str(app, kPreviewKeeps, now);
        return;
    }
    const std::string id(plugin);
    log_event(LogLevel::Info, "tavrik::plugins",
              {{"message", keep_data ? "Removed, keeping its data" : "Removed, with its data"}, {"plugin", id}});
    if (!app.config_home) return;
    stop_plugin_script(app, id);
    close_notes_under(app, id, now);
    if (!keep_data) {
        // What the store lists goes even when deleting the folders fails below.
        (void)delete_plugin_secrets(secret_store(app, now), *app.config_home, id);
    }
    if (Result<void> deleted = delete_installed_plugin(*app.config_home, id, keep_data); !deleted) {
        set_status(app, "Couldn't remove " + id + ": " + deleted.error(), now);
        return;
    }
    PluginTable& table = plugin_table(app);
    forget_plugin_grants(table.grants, id);
    if (Result<void> saved = save_grants(grants_toml_path(*app.config_home), table.grants); !saved)
        set_status(app, "Couldn't save what plugins may do: " + saved.error(), now);
    recent_log().forget_plugin(id);
    site_registry().forget_site_uses(id);
    refresh_plugins(app);
    apply_plugin_looks(app);
    set_status(app, "Removed " + id, now);
}

bool answer_plugin_dialog(App& app, std::size_t answer, double now) {
    if (!app.pending_dialog) return false;
    PendingDialog& pending = *app.pending_dialog;
    if (auto* asks = std::get_if<dialog_kind::PluginAsks>(&pending)) {
        dialog_kind::PluginAsks shown = std::move(*asks);
        app.pending_dialog.reset();
        if (answer == 0) {
            approve_plugin(app, shown.plugin, shown.asks, now);
            // A plugin allowed now may bring a settings page.
            plugin_table(app).settings_pages_stale = true;
        }
        return true;
    }
    if (auto* review = std::get_if<dialog_kind::InstallPlugin>(&pending)) {
        std::shared_ptr<dialog_kind::PluginPreview> package = std::move(review->package);
        app.pending_dialog.reset();
        if (answer == 0) install_previewed_plugin(app, std::move(package), now);
        return true;
    }
    if (auto* removal = std::get_if<dialog_kind::RemovePlugin>(&pending)) {
        const std::string id = std::move(removal->plugin);
        app.pending_dialog.reset();
        if (answer <= 1) remove_plugin(app, id, answer == 0, now);
        return true;
    }
    return false;
}

void install_plugin_from_file(App& app, double now) {
    FileDialogRequest request;
    request.title = "Install a plugin";
    request.filter = FileFilter{"tavrik plugin", {"tavrik-plugin"}};
    choose_paths(app, DialogKind::Open, std::move(request), [](App& app, std::vector<std::filesystem::path> picked, double now) {
        if (!picked.empty()) review_plugin_package(app, picked.front(), now);
    }, now);
}

namespace {
void link_picked_folder(App& app, const std::filesystem::path& folder, double now);
}  // namespace

void link_plugin_folder(App& app, double now) {
    if (app.preview_mode) {
        set_status_str(app, kPreviewKeeps, now);
        return;
    }
    if (!app.config_home) return;
    FileDialogRequest request;
    request.title = "Load a plugin folder";
    choose_paths(app, DialogKind::Folder, std::move(request), [](App& app, std::vector<std::filesystem::path> picked, double now) {
        if (!picked.empty() && app.config_home) link_picked_folder(app, picked.front(), now);
    }, now);
}

namespace {

void link_picked_folder(App& app, const std::filesystem::path& folder, double now) {
    Result<InstalledPlugin> linked = link_dev_plugin(folder, *app.config_home);
    if (!linked) {
        log_event(LogLevel::Warn, "tavrik::plugins",
                  {{"message", "Couldn't link a plugin folder: " + linked.error()},
                   {"folder", lossy_utf8(folder.string())}});
        set_status(app, "Couldn't load that folder: " + linked.error(), now);
        return;
    }
    const std::string id = std::get<PluginManifest>(linked->loaded).id;
    plugin_log(app, id, 2, "Linked from " + lossy_utf8(folder.string()));
    refresh_plugins(app);
    apply_plugin_looks(app);
    set_status(app, id + ": is linked: it reloads each time you save one of its files", now);
    start_or_ask(app, id);
}

}  // namespace

void ask_to_remove_plugin(App& app, std::string_view key) {
    if (!check_plugin_id(key)) return;
    const PluginTable& table = plugin_table(app);
    const InstalledPlugin* plugin = installed_by_key(table, key);
    std::string name(key);
    if (plugin)
        if (const PluginManifest* manifest = loaded_manifest(*plugin)) name = manifest->name;
    dialog_kind::RemovePlugin question;
    question.plugin = std::string(key);
    question.title = "Remove " + name + "?";
    constexpr std::string_view kStays =
        "Its settings, what it kept and its secrets stay for next time, unless you remove those too.";
    question.body = plugin && plugin->link_target
                        ? "It's unlinked; its folder stays at " + lossy_utf8(plugin->link_target->string()) + ". " +
                              std::string(kStays)
                        : "Its folder goes. " + std::string(kStays);
    app.pending_dialog = std::move(question);
}

void switch_plugin(App& app, std::string_view plugin, bool on, double now) {
    PluginTable& table = plugin_table(app);
    const InstalledPlugin* installed = find_installed_plugin(table, plugin);
    if (!installed) return;
    const PluginManifest manifest = std::get<PluginManifest>(installed->loaded);
    if (on) {
        if (const std::optional<PendingApproval> everything = full_approval(manifest)) {
            plugin_trust_lines(app, table.installed_plugins, manifest, *everything);
            return;
        }
    }
    if (Result<void> turned = set_plugin_turned_on(app, manifest.id, on); !turned) {
        set_status(app, "Couldn't keep that: " + turned.error(), now);
        return;
    }
    if (!on) close_notes_under(app, manifest.id, now);
}

}  // namespace tavrik
