#include "app/commands/vault_choice/vault_folders.h"

#include <system_error>

#include "app/panels/tree_reveal.h"
#include "app/notes/documents/document_files.h"
#include "app/process/record/note_targets.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "core/vault/manual_order.h"
#include "core/vault/note_path.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

bool path_exists(const App& app, const std::filesystem::path& path) {
    if (std::optional<std::string> inside = path_in_vault(app, path)) return app.fs->exists(*inside);
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

void new_folder(App& app, const std::filesystem::path& parent, double now) {
    std::filesystem::path folder = parent / "New folder";
    for (int n = 2; path_exists(app, folder); ++n) folder = parent / ("New folder " + std::to_string(n));
    std::optional<std::string> error;
    if (std::optional<std::string> inside = path_in_vault(app, folder)) {
        if (FsResult<void> made = app.fs->create_dir(*inside); !made) error = made.error();
    } else {
        std::error_code ec;
        if (!std::filesystem::create_directory(folder, ec) || ec) error = ec ? ec.message() : "it is already there";
    }
    if (error) {
        set_status(app, "Couldn't create folder: " + *error, now);
        return;
    }
    rescan_vault(app, std::nullopt, std::nullopt, now);
    start_sidebar_rename(app, folder);
}

bool set_hidden(App& app, const std::filesystem::path& path, bool hide) {
    if (!app.vault_path || !app.fs) return false;
    if (!mark_hidden(app.vault_state.hidden_paths, *app.vault_path, path, hide)) return false;
    write_hidden_file(app.vault_state.hidden_paths, app.fs);
    refresh_hidden_set(app);
    emit_event(app, app_events::HiddenChanged{vault::lossy_utf8(path.native()), hide});
    return true;
}

void set_hidden_of(App& app, const std::filesystem::path& path, bool hide, double now) {
    if (!set_hidden(app, path, hide)) return;
    const std::string name = "\u201c" + display_name(app, path) + "\u201d";
    if (!hide) {
        set_status(app, name + " shows in the sidebar again", now);
    } else if (app.settings.show_hidden) {
        set_status(app, name + " is hidden from the sidebar", now);
    } else {
        set_status(app, name + " is hidden from the sidebar; search still finds it", now);
    }
}

void sort_by_name_again(App& app, const std::filesystem::path& folder, double now) {
    if (!app.vault_path || !app.fs) return;
    if (!clear_folder_order(app.vault_state.note_order, *app.vault_path, folder)) return;
    write_order_file(app.vault_state.note_order, app.fs);
    rescan_vault(app, std::nullopt, std::nullopt, now);
    set_status(app, "\u201c" + display_name(app, folder) + "\u201d sorts by name again", now);
}

void refresh_hidden_set(App& app) {
    if (!app.vault_path || !app.fs) return;
    DiskPathSet set;
    for (const std::string& hidden : app.vault_state.hidden_paths) {
        if (app.fs->exists(hidden)) set.insert(disk_path_of(*app.vault_path, hidden));
    }
    app.vault_state.hidden_set = std::move(set);
}

}  // namespace tavrik
