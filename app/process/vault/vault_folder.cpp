#include "app/process/vault/vault_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/vault_notice.h"
#include "core/vault/state_writer.h"
#include "core/vault/vault_tree.h"
#include "fs/fs.h"
#include "shared/quote.h"

namespace tavrik {
namespace {

class RefusingFs final : public Fs {
public:
    RefusingFs(std::shared_ptr<Fs> inner, std::string reason) : inner_(std::move(inner)), reason_(std::move(reason)) {}

    const std::filesystem::path& root() const override { return inner_->root(); }
    bool is_on_disk() const override { return inner_->is_on_disk(); }
    std::optional<WatchSpec> watch_spec() const override { return inner_->watch_spec(); }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override { return inner_->open_read(path); }
    FsResult<std::string> read(std::string_view path) override { return inner_->read(path); }
    FsResult<FsMeta> read_with_meta(std::string_view path, std::string& bytes, std::uint64_t max_bytes,
                                    bool read_offline) override {
        return inner_->read_with_meta(path, bytes, max_bytes, read_offline);
    }
    FsResult<void> write(std::string_view, std::string_view) override { return refused(); }
    FsResult<void> create_new(std::string_view, std::string_view) override { return refused(); }
    FsResult<void> append(std::string_view, std::string_view) override { return refused(); }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) override { return inner_->list(folder); }
    FsResult<FsMeta> metadata(std::string_view path) override { return inner_->metadata(path); }
    bool exists(std::string_view path) override { return inner_->exists(path); }
    FsResult<void> create_dir(std::string_view) override { return refused(); }
    FsResult<void> create_dir_all(std::string_view) override { return refused(); }
    FsResult<void> rename(std::string_view, std::string_view) override { return refused(); }
    FsResult<void> rename_new(std::string_view, std::string_view) override { return refused(); }
    FsResult<void> remove(std::string_view) override { return refused(); }
    // No disk path: writers that would go to the disk directly come here and are refused.
    std::optional<std::filesystem::path> disk_path(std::string_view) override { return std::nullopt; }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return nullptr; }

private:
    FsError refused() const { return fs_error(FsErrorKind::not_found, reason_); }

    std::shared_ptr<Fs> inner_;
    std::string reason_;
};

}  // namespace

std::optional<std::pair<unsigned long long, unsigned long long>> folder_number_pair(const std::filesystem::path& folder) {
    if (std::optional<FolderNumber> n = folder_number(folder)) return std::pair(n->device, n->inode);
    return std::nullopt;
}

std::string vault_folder_name(const std::filesystem::path& folder) {
    const std::filesystem::path name = folder.filename();
    return vault::lossy_utf8((name.empty() ? folder : name).native());
}

std::optional<FolderNumber> folder_number(const std::filesystem::path& folder) {
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderNumber{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

std::shared_ptr<Fs> refusing_writes(std::shared_ptr<Fs> inner, std::string reason) {
    return std::make_shared<RefusingFs>(std::move(inner), std::move(reason));
}

bool vault_folder_gone(const App& app) { return app.vault_state.gone_folder.has_value(); }

bool check_vault_folder(App& app, double now, bool at_once) {
    VaultState& state = app.vault_state;
    if (state.gone_folder) return true;
    if (!app.vault_path || !app.fs || !app.fs->is_on_disk() || app.fs->as_remote()) return false;
    if (!at_once && state.last_folder_check >= 0.0 && now - state.last_folder_check < kVaultFolderCheckEvery) return false;
    state.last_folder_check = now;
    struct stat st{};
    const int looked = ::stat(app.vault_path->c_str(), &st);
    if (looked == 0 && S_ISDIR(st.st_mode)) {
        state.vault_folder_number = std::pair<unsigned long long, unsigned long long>(st.st_dev, st.st_ino);
        if (auto inner = folder_number_pair(*app.vault_path / ".tavrik")) state.state_folder_number = inner;
        return false;
    }
    // Only a folder that is not there any more (or a file in its place); one that can't be
    // looked at for now stays.
    if (looked != 0 && errno != ENOENT && errno != ENOTDIR) return false;

    const std::string name = vault_folder_name(*app.vault_path);
    state.gone_folder = *app.vault_path;
    // Nothing writes into the vault from here on: neither the writes still waiting nor any
    // new one, which would make the folder again.
    (void)drop_state_writes_of(*app.fs);
    app.fs = refusing_writes(app.fs, "the folder " + curly_quoted(name) + " is gone");
    // The notes' files went with it: the tabs hold their only copy here.
    for (OpenNote& note : app.notes) {
        if (vault::starts_with_components(note.path, *app.vault_path))
            note.saved_version = std::numeric_limits<std::uint64_t>::max();
    }
    log_at(LogLevel::Warn, kAppLogTarget, "The vault's folder is gone: " + vault::lossy_utf8(app.vault_path->native()));
    set_status(app, "The folder " + curly_quoted(name) + " is gone", now);
    post_gone_folder_notice(app);
    return true;
}

void post_gone_folder_notice(App& app) {
    VaultState& state = app.vault_state;
    if (!state.gone_folder) return;
    if (state.gone_notice) send_notice_message(app.notices.sender, notice_message::Dismiss{*state.gone_notice});
    const std::string name = vault_folder_name(*state.gone_folder);
    // A folder never seen in this opening was missing from the start.
    const char* when = state.vault_folder_number ? " is gone: it was renamed, moved or deleted while it was open here."
                                                 : " isn't there: it was renamed, moved or deleted since it was last open.";
    Notice notice = Notice::warning("The folder " + curly_quoted(name) + when +
                                    " Your open notes keep their text in their tabs, and nothing is written until "
                                    "the folder is back or found, or you save them elsewhere.")
                        .with_heading("The vault's folder is gone")
                        .sticky();
    notice.actions.push_back({"Find the folder", notice_action::FindGoneVault{}});
    notice.actions.push_back({"Save them elsewhere", notice_action::SaveNotesElsewhere{}});
    state.gone_notice = post_notice(app.notices.sender, std::move(notice));
}

bool check_remote_copy(App& app, double now) {
    VaultState& state = app.vault_state;
    if (!app.vault_path || !app.fs || !app.fs->as_remote()) return false;
    if (state.last_folder_check >= 0.0 && now - state.last_folder_check < kVaultFolderCheckEvery) return false;
    state.last_folder_check = now;
    const std::optional<WatchSpec> spec = app.fs->watch_spec();
    if (!spec || spec->file) return false;
    struct stat st{};
    if (::stat(spec->folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        state.refetched_copy.reset();
        return false;
    }
    if (errno != ENOENT && errno != ENOTDIR) return false;
    if (state.refetched_copy == *app.vault_path) return false;
    state.refetched_copy = *app.vault_path;
    const std::string name = vault::lossy_utf8(app.vault_path->stem().native());
    log_at(LogLevel::Warn, kAppLogTarget,
           "The remote vault's copy on this computer is gone: " + vault::lossy_utf8(spec->folder.native()));
    post_warning(app, "This vault's copy was deleted",
                 "Another program deleted the folder that holds this computer's copy of " + curly_quoted(name) +
                     ". tavrik opened the vault again, to fetch its notes from the server; what wasn't sent yet "
                     "went with the folder.",
                 now);
    // Made again first, so the open tabs' texts are saved into it before the vault opens: the
    // opening takes them as what this computer holds, and fetches the rest.
    std::error_code made;
    std::filesystem::create_directories(spec->folder, made);
    switch_vault(app, *app.vault_path, now);
    return true;
}

}  // namespace tavrik
