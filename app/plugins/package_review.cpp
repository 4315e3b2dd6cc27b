#include "app/plugins/package_review.h"

#include <algorithm>

#include "app/plugins/approval_prompt.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_queries.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/script_start.h"
#include "app/plugins/table_changes.h"
#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "plugin/grants.h"
#include "plugin/grants_file.h"
#include "plugin/keys/signing_key.h"
#include "plugin/package/package_file.h"
#include "plugin/package/package_install.h"
#include "plugin/plugin_folders.h"
#include "shared/utf8.h"
#include "ui/shell/notices/notice_center.h"

namespace tavrik {
namespace {

constexpr std::string_view kCantInstall = "That package can't be installed";
constexpr std::string_view kPreviewKeeps = "A preview leaves your plugins as they are";

void refuse(App& app, std::string text) {
    post_notice(app.notices.sender, Notice::error(std::move(text)).with_heading(std::string(kCantInstall)));
}

std::optional<SemVersion> installed_version(const PluginTable& table, std::string_view id) {
    if (const PluginManifest* manifest = find_loaded_plugin(table, id)) return manifest->version;
    return std::nullopt;
}

bool save_plugin_grants(App& app, double now) {
    if (app.preview_mode || !app.config_home) return true;
    if (Result<void> saved = save_grants(grants_toml_path(*app.config_home), plugin_table(app).grants); !saved) {
        set_status(app, "Couldn't save what plugins may do: " + saved.error(), now);
        return false;
    }
    plugin_table(app).grants_changed = true;
    return true;
}

// Who vouches for the package. A registry signature counts only when it was verified against a
// trusted registry key, which check_package reports as `registry`.
std::string signer_text(const CheckedPackage& package, const std::optional<Trust>& pinned) {
    if (!package.author) return "Unsigned: there's no telling who made it.";
    if (package.registry) return "From the tavrik registry.";
    if (!pinned || pinned->keys.empty())
        return "Signed by a key new to tavrik: nothing vouches for who holds it. Its updates will have to be signed "
               "by the same key, or one it hands over to.";
    for (const std::string& key : pinned->keys)
        if (key == *package.author) return "Signed by the same key as the version you have.";
    return "Signed by a key the version you have handed over to.";
}

}  // namespace

void review_plugin_package(App& app, const std::filesystem::path& file, double now) {
    Result<std::string> bytes = read_package_file(file);
    if (!bytes) {
        set_status(app, "Couldn't read " + lossy_utf8(file.string()) + ": " + bytes.error(), now);
        return;
    }
    CheckedPackageOrProblems checked = check_package(*bytes, {});
    if (auto* problems = std::get_if<std::vector<std::string>>(&checked)) {
        std::string text;
        for (const std::string& problem : *problems) text += (text.empty() ? "" : "\n") + problem;
        refuse(app, std::move(text));
        return;
    }
    auto preview = std::make_shared<dialog_kind::PluginPreview>();
    preview->package = std::move(std::get<CheckedPackage>(checked));
    const CheckedPackage& package = preview->package;
    const PluginManifest& manifest = package.manifest;
    PluginTable& table = plugin_table(app);
    const std::optional<Trust> pinned = pinned_signers(table.grants, manifest.id);
    if (!pinned && app.config_home && has_signed_copy(*app.config_home, manifest.id)) {
        refuse(app, manifest.name + ": " + std::string(unpinned_copy_text) + ".");
        return;
    }
    if (Result<Trust> trust = check_update_trust(package, pinned); !trust) {
        refuse(app, manifest.name + ": " + trust.error() + ".");
        return;
    }
    const std::optional<SemVersion> installed = installed_version(table, manifest.id);
    if (Result<void> newer = check_not_older(package, installed); !newer) {
        refuse(app, manifest.name + ": " + newer.error() + ". Remove it first to go back.");
        return;
    }
    dialog_kind::InstallPlugin dialog;
    const std::string version = format_version(manifest.version);
    dialog.title = installed ? "Update " + manifest.name + " from " + format_version(*installed) + " to " + version + "?"
                             : "Install " + manifest.name + " " + version + "?";
    const std::string signer = signer_text(package, pinned);
    log_event(LogLevel::Info, "tavrik::plugins",
              {{"message", "Reviewing version " + version + ": " + signer}, {"plugin", manifest.id}});
    dialog.body = signer + "\n" +
                  (manifest.main ? "It runs a script: you'll see what it asks to do before it does anything."
                                 : "It runs nothing: it only adds looks.");
    if (package.author) dialog.note = "Its key: " + key_fingerprint(*package.author);
    dialog.package = std::move(preview);
    app.pending_dialog = std::move(dialog);
}

void install_previewed_plugin(App& app, std::shared_ptr<dialog_kind::PluginPreview> preview, double now) {
    if (app.preview_mode) {
        set_status_str(app, kPreviewKeeps, now);
        return;
    }
    if (!preview) return;
    const CheckedPackage& package = preview->package;
    const PluginManifest& manifest = package.manifest;
    const std::string& id = manifest.id;
    const std::string version = format_version(manifest.version);
    plugin_log(app, id, 2, "Installing version " + version);
    if (!app.config_home) return;
    PluginTable& table = plugin_table(app);
    // The pinned keys may have changed since the review (another install in between).
    const std::optional<Trust> pinned = pinned_signers(table.grants, id);
    if (!pinned && has_signed_copy(*app.config_home, id)) {
        set_status(app, "Couldn't install " + manifest.name + ": " + std::string(unpinned_copy_text), now);
        return;
    }
    Result<Trust> trust = check_update_trust(package, pinned);
    if (!trust) {
        set_status(app, "Couldn't install " + manifest.name + ": " + trust.error(), now);
        return;
    }
    if (Result<void> newer = check_not_older(package, installed_version(table, id)); !newer) {
        set_status(app, "Couldn't install " + manifest.name + ": " + newer.error(), now);
        return;
    }
    // The grants with the new pin are checked (the file's cap) before anything is laid down,
    // so a refusal leaves the plugins folder as it was.
    std::optional<Pinned> pinned_before;
    if (auto it = table.grants.signers.find(id); it != table.grants.signers.end()) pinned_before = it->second;
    Grants with_pin = table.grants;
    pin_signers(with_pin, id, *trust);
    if (Result<std::string> text = grants_text(with_pin); !text) {
        set_status(app, "Couldn't install " + manifest.name + ": " + text.error(), now);
        return;
    }
    const bool had_copy = find_loaded_plugin(table, id) != nullptr;
    if (had_copy) stop_plugin_script(app, id);
    if (Result<std::filesystem::path> put = install_package(package, *app.config_home); !put) {
        if (!had_copy) {
            set_status(app, "Couldn't install " + manifest.name + ": " + put.error(), now);
            return;
        }
        // The old copy stays in its place; it was stopped above, so it runs again.
        set_status(app, "Couldn't install " + manifest.name + ": " + put.error() + "; the version you had runs again",
                   now);
        start_or_ask(app, id);
        return;
    }
    pin_signers(table.grants, id, std::move(*trust));
    if (!save_plugin_grants(app, now) && !had_copy) {
        // A first copy without its pin on disk would let any key's package replace it later.
        (void)delete_installed_plugin(*app.config_home, id, true);
        if (pinned_before) table.grants.signers.insert_or_assign(id, *pinned_before);
        else table.grants.signers.erase(id);
        refresh_plugins(app);
        return;
    }
    refresh_plugins(app);
    apply_plugin_looks(app);
    set_status(app, manifest.name + " " + version + " is installed", now);
    start_or_ask(app, id);
}

void plugin_review_texts(App& app, std::string_view plugin) {
    PluginTable& table = plugin_table(app);
    const PluginManifest* manifest = find_loaded_plugin(table, plugin);
    if (!manifest) return;
    const std::optional<PendingApproval> pending = pending_approval(table.grants, *manifest);
    if (!pending) return;
    const PluginManifest copy = *manifest;
    plugin_trust_lines(app, table.installed_plugins, copy, *pending);
}

void start_or_ask(App& app, std::string_view plugin) {
    PluginTable& table = plugin_table(app);
    const PluginManifest* manifest = find_loaded_plugin(table, plugin);
    if (!manifest) return;
    if (pending_approval(table.grants, *manifest)) {
        plugin_review_texts(app, plugin);
        return;
    }
    const PluginManifest copy = *manifest;
    start_plugin_script(app, copy);
}

void approve_plugin(App& app, std::string_view plugin, std::span<const dialog_kind::PluginAsk> shown, double now) {
    PluginTable& table = plugin_table(app);
    const PluginManifest* found = find_loaded_plugin(table, plugin);
    if (!found) return;
    const PluginManifest manifest = *found;
    if (const std::optional<PendingApproval> pending = pending_approval(table.grants, manifest)) {
        // What it asks now, as the prompt would show it: anything else than what the user saw
        // is asked again rather than granted unseen.
        const std::string trust = plugin_trust_line(table.installed_plugins, manifest.id);
        std::vector<PluginManifest> heard;
        for (const std::string& id : manifest.heard)
            if (const PluginManifest* other = find_loaded_plugin(table, id)) heard.push_back(*other);
        const dialog_kind::PluginAsks now_asked =
            plugin_asks_dialog(manifest.id, permission_prompt_lines(manifest, *pending, trust, heard));
        if (!std::equal(now_asked.asks.begin(), now_asked.asks.end(), shown.begin(), shown.end())) {
            app.pending_dialog = now_asked;
            return;
        }
    }
    grant_plugin(table.grants, manifest);
    plugin_table_changed(app);
    save_plugin_grants(app, now);
    apply_plugin_looks(app);
    start_plugin_script(app, manifest);
    for (const PluginManifest& hearer : plugin_manifests_of(table.installed_plugins)) {
        if (!held_back_hearer(hearer, manifest.id, table.running_scripts.contains(hearer.id), table.grants)) continue;
        stop_plugin_script(app, hearer.id);
        plugin_log(app, hearer.id, 1,
                   "Stopped until you review it: " + manifest.id + ", which it hears, can do more now");
    }
    set_status(app, manifest.name + " is on", now);
}

}  // namespace tavrik
