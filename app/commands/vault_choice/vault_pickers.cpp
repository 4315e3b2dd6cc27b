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
    choose_paths(app, DialogKind::Folder, std::move(request), [](App& app, std::vector<std::filesystem::path> picked, double now) {
        if (!picked.empty()) switch_vault(app, picked.front(), now);
    }, now);
}

void pick_encrypted_vault(App& app, double now) {
    FileDialogRequest request;
    request.title = "Open an encrypted vault";
    request.filter = FileFilter{"Encrypted vault", {"tvault"}};
    request.folder = start_folder(app);
    choose_paths(app, DialogKind::Open, std::move(request), [](App& app, std::vector<std::filesystem::path> picked, double now) {
        if (!picked.empty()) switch_vault(app, picked.front(), now);
    }, now);
}

void pick_new_vault_location(App& app, bool encrypted, LocationThen then, double now) {
    FileDialogRequest request;
    request.folder = start_folder(app);
    DialogKind kind = DialogKind::Folder;
    if (!encrypted) {
        request.title = "The folder the notes live in";
    } else {
        kind = DialogKind::Save;
        request.title = "Where the vault goes";
        request.file_name = "Vault.tvault";
        request.filter = FileFilter{"Encrypted vault", {"tvault"}};
    }
    choose_paths(app, kind, std::move(request),
                 [then = std::move(then)](App& app, std::vector<std::filesystem::path> picked, double now) {
                     std::optional<std::filesystem::path> where;
                     if (!picked.empty()) where = std::move(picked.front());
                     then(app, std::move(where), now);
                 },
                 now);
}

void open_new_vault_dialog(App& app, double now) {
    pick_new_vault_location(app, true, [](App& app, std::optional<std::filesystem::path> where, double) {
        if (!where) return;
        dialog_kind::NewEncryptedVault form;
        form.vault = std::move(*where);
        app.pending_dialog = std::move(form);
    }, now);
}

}  // namespace tavrik
