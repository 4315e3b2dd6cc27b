#include "app/startup/vault_pickers.h"

#include <sys/stat.h>

#include "app/pickers/dialogs.h"
#include "app/record/app.h"
#include "app/vault/switch_vault.h"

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

Dialogs& dialogs_of(App& app) {
    if (!app.dialogs) app.dialogs = system_dialogs();
    return *app.dialogs;
}

std::optional<std::filesystem::path> pick(App& app, const PickerRequest& request, double now) {
    Result<std::optional<std::filesystem::path>> picked = dialogs_of(app).pick(request);
    if (!picked) {
        set_status(app, picked.error(), now);
        return std::nullopt;
    }
    return *picked;
}

}  // namespace

void open_folder_dialog(App& app, double now) {
    PickerRequest request;
    request.title = "Open a folder of notes";
    request.folder = true;
    request.start = start_folder(app);
    if (std::optional<std::filesystem::path> folder = pick(app, request, now)) switch_vault(app, *folder, now);
}

std::optional<std::filesystem::path> pick_new_vault_location(App& app, bool encrypted, double now) {
    PickerRequest request;
    request.start = start_folder(app);
    if (encrypted) {
        request.title = "Where the vault goes";
        request.save = true;
        request.suggested_name = "Vault.tvault";
        request.filter_name = "Encrypted vault";
        request.filter_extensions = {"tvault"};
    } else {
        request.title = "The folder the notes live in";
        request.folder = true;
    }
    return pick(app, request, now);
}

}  // namespace tavrik
