#include "app/commands/vault_choice/vault_pickers.h"

#include <sys/stat.h>

#include "app/process/file_dialogs.h"
#include "app/process/record/note_targets.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"

namespace tavrik {
namespace {

// The open vault's location when it is a folder (or can't be examined), the folder that holds
// it when it is a file.
std::optional<std::filesystem::path> start_folder(const App& app) {
    if (!app.vault_path) return std::nullopt;
    struct stat st{};
    if (::lstat(app.vault_path->c_str(), &st) != 0 || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) return app.vault_path;
    if (!app.vault_path->has_parent_path()) return std::nullopt;
    return app.vault_path->parent_path();
}

}  // namespace

void open_folder_dialog(App& app, double now) {
    FileDialogRequest request;
    request.title = "Open a folder of notes";
    request.folder = start_folder(app);
    if (std::optional<std::filesystem::path> folder = dialogs_of(app).pick_folder(request)) switch_vault(app, *folder, now);
}

void pick_encrypted_vault(App& app, double now) {
    FileDialogRequest request;
    request.title = "Open an encrypted vault";
    request.filter = FileFilter{"Encrypted vault", {"tvault"}};
    request.folder = start_folder(app);
    std::vector<std::filesystem::path> picked = dialogs_of(app).open_files(request);
    if (!picked.empty()) switch_vault(app, picked.front(), now);
}

std::optional<std::filesystem::path> pick_new_vault_location(App& app, bool encrypted) {
    FileDialogRequest request;
    request.folder = start_folder(app);
    if (!encrypted) {
        request.title = "The folder the notes live in";
        return dialogs_of(app).pick_folder(request);
    }
    request.title = "Where the vault goes";
    request.file_name = "Vault.tvault";
    request.filter = FileFilter{"Encrypted vault", {"tvault"}};
    return dialogs_of(app).save_file(request);
}

void open_new_vault_dialog(App& app) {
    std::optional<std::filesystem::path> where = pick_new_vault_location(app, true);
    if (!where) return;
    dialog_kind::NewEncryptedVault form;
    form.vault = std::move(*where);
    app.pending_dialog = std::move(form);
}

}  // namespace tavrik
