#include "app/vaults/opening/vault_target.h"

#include <sys/stat.h>

#include <cerrno>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/process/record/app.h"
#include "app/process/vault/secret_store_choice.h"
#include "app/process/vault/vault_notice.h"
#include "app/process/vault_state/remote_host.h"
#include "app/vaults/opening/open_vault.h"
#include "core/vault/note_path.h"
#include "fs/disk_file.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

Result<std::string> read_whole(const std::filesystem::path& path) {
    FsResult<std::string> file = read_disk_file(path);
    if (!file) return make_error(path.string() + " couldn't be read: " + file.error());
    return std::move(*file);
}

// An encrypted vault's file that is not there: nothing of that name is opened or made, and the
// session keeps naming it until another vault opens.
bool missing_encrypted_vault(const std::filesystem::path& location) {
    const std::string name = location.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || std::string_view(name).substr(dot + 1) != "tvault") return false;
    struct stat own{};
    return ::lstat(location.c_str(), &own) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void ask_to_unlock(App& app, const std::filesystem::path& location) {
    app.pending_dialog = dialog_kind::Unlock{location, SecretText{}, false, false};
}

}  // namespace

bool has_remote_extension(const std::filesystem::path& location) {
    const std::string name = location.filename().string();
    if (name.empty() || name == "." || name == "..") return false;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    return std::string_view(name).substr(dot + 1) == "tremote";
}

VaultKind vault_kind_of(const std::filesystem::path& location) {
    if (has_remote_extension(location)) return VaultKind::Remote;
    struct stat followed{};
    struct stat own{};
    if (::stat(location.c_str(), &followed) != 0 || ::lstat(location.c_str(), &own) != 0) return VaultKind::Folder;
    if (S_ISLNK(own.st_mode) || S_ISDIR(followed.st_mode) || !S_ISREG(followed.st_mode)) return VaultKind::Folder;
    return VaultKind::Encrypted;
}

Result<std::shared_ptr<SealedFs>> open_with_kept_key(const std::filesystem::path& location, const VaultKey& key) {
    Result<std::string> file = read_whole(location);
    if (!file) return std::move(file).take_error();
    Result<VaultHead> head = parse_vault_head(*file);
    if (!head) return std::move(head).take_error();
    std::optional<VaultKey> data = unwrap_key(head->kept_key_slot, key);
    if (!data) return make_error("the key kept for this vault doesn't open it");
    Result<std::shared_ptr<SealedVault>> vault = unseal_vault(location, *file, *head, *data);
    wipe(*data);
    if (!vault) return std::move(vault).take_error();
    return std::make_shared<SealedFs>(std::move(*vault));
}

void open_vault_target(App& app, const std::filesystem::path& location, double now) {
    if (missing_encrypted_vault(location)) {
        const std::string name = vault::lossy_utf8(location.filename().native());
        Notice notice = Notice::warning("\u201c" + name +
                                        "\u201d isn't there: it was renamed, moved or deleted since it was last open. "
                                        "Find it to open it again.")
                            .with_heading("The encrypted vault is gone")
                            .sticky();
        notice.actions.push_back({"Find the vault", notice_action::RunCommand{"open_vault"}});
        set_status(app, "The encrypted vault \u201c" + name + "\u201d isn't there", now);
        post_notice(app.notices.sender, std::move(notice));
        return;
    }
    switch (vault_kind_of(location)) {
    case VaultKind::Remote: {
        if (!app.remote_host) app.remote_host = remote_host_not_in_build();
        Result<RemoteDescriptor> descriptor = app.remote_host->read_descriptor(location);
        if (!descriptor) {
            post_warning(app, "That remote vault couldn't be read", descriptor.error(), now);
            return;
        }
        Result<std::shared_ptr<Fs>> fs = app.remote_host->open(location, *descriptor);
        if (!fs) {
            post_warning(app, "That remote vault couldn't be opened", fs.error(), now);
            return;
        }
        open_vault(app, location, std::move(*fs), now);
        return;
    }
    case VaultKind::Folder:
        open_vault(app, location, std::make_shared<DiskFs>(location), now);
        return;
    case VaultKind::Encrypted:
        break;
    }
    Result<VaultId> id = peek_vault_head(location);
    if (!id) {
        ask_to_unlock(app, location);
        return;
    }
    std::shared_ptr<SecretStore> secrets = secret_store(app, now);
    Result<std::optional<std::string>> entry = secrets->read(kept_key_account(*id));
    if (!entry || !entry->has_value()) {
        ask_to_unlock(app, location);
        return;
    }
    std::optional<VaultKey> key = kept_key_from_text(**entry);
    wipe(entry->value().data(), entry->value().size());
    if (!key) {
        ask_to_unlock(app, location);
        return;
    }
    Result<std::shared_ptr<SealedFs>> sealed = open_with_kept_key(location, *key);
    wipe(*key);
    if (!sealed) {
        ask_to_unlock(app, location);
        return;
    }
    open_vault(app, location, std::move(*sealed), now);
}

}  // namespace tavrik
