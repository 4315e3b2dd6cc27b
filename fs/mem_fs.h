#pragma once
// A whole vault tree held in memory: file contents, folders and each file's last-write
// time. The open encrypted vault keeps one; picture viewers use an empty one.
// Paths are stored and compared as bytes; callers hand in vault paths.

#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "fs/fs.h"
#include "fs/vault_body.h"

namespace tavrik {

class MemFs final : public Fs {
public:
    // The tree of an opened encrypted vault; root is the vault file's disk path.
    static std::unique_ptr<MemFs> from_body(std::filesystem::path root, const VaultBody& body);
    // Root "/in-memory", nothing in it.
    static std::unique_ptr<MemFs> empty();

    explicit MemFs(std::filesystem::path root);
    MemFs(const MemFs&) = delete;
    MemFs& operator=(const MemFs&) = delete;

    // Every file (copied) and folder in path order; fails once the tree is wedged.
    FsResult<VaultBody> snapshot() const;

    const std::filesystem::path& root() const override { return root_; }
    bool is_on_disk() const override { return false; }
    std::optional<WatchSpec> watch_spec() const override { return std::nullopt; }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override;
    FsResult<std::string> read(std::string_view path) override;
    FsResult<void> write(std::string_view path, std::string_view bytes) override;
    FsResult<void> create_new(std::string_view path, std::string_view bytes) override;
    FsResult<void> append(std::string_view path, std::string_view bytes) override;
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) override;
    FsResult<FsMeta> metadata(std::string_view path) override;
    bool exists(std::string_view path) override;
    FsResult<void> create_dir(std::string_view path) override;
    FsResult<void> create_dir_all(std::string_view path) override;
    FsResult<void> rename(std::string_view from, std::string_view to) override;
    FsResult<void> rename_new(std::string_view from, std::string_view to) override;
    FsResult<void> remove(std::string_view path) override;
    std::optional<std::filesystem::path> disk_path(std::string_view) override { return std::nullopt; }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return nullptr; }

private:
    friend struct MemFsTestAccess;

    struct State {
        std::map<std::string, std::string, std::less<>> files;
        std::set<std::string, std::less<>> folders;
        std::map<std::string, FsTime, std::less<>> times;
        std::set<std::string, std::less<>> offline;
    };

    static bool has_folder(const State& state, std::string_view path);
    static void add_parent_folders(State& state, std::string_view path);
    static void put_file(State& state, std::string_view path, std::string content, FsTime time);
    // Moves a file or folder, replacing a target file; called under the write lock.
    static FsResult<void> move_entry(State& state, std::string_view from, std::string_view to);

    // Runs fn under the read or write lock; a fault out of a write wedges the tree for good,
    // since the state may be half changed, and it and every later call fail with "the vault
    // is wedged".
    template <typename Fn>
    auto with_read(Fn&& fn) const -> decltype(fn(std::declval<const State&>()));
    template <typename Fn>
    auto with_write(Fn&& fn) -> decltype(fn(std::declval<State&>()));

    std::filesystem::path root_;
    mutable std::shared_mutex lock_;
    bool wedged_ = false;  // guarded by lock_
    State state_;
};

template <typename Fn>
auto MemFs::with_read(Fn&& fn) const -> decltype(fn(std::declval<const State&>())) {
    std::shared_lock guard(lock_);
    if (wedged_) return fs_other("the vault is wedged");
    return fn(state_);
}

template <typename Fn>
auto MemFs::with_write(Fn&& fn) -> decltype(fn(std::declval<State&>())) {
    std::unique_lock guard(lock_);
    if (wedged_) return fs_other("the vault is wedged");
    try {
        return fn(state_);
    } catch (...) {
        wedged_ = true;
        return fs_other("the vault is wedged");
    }
}

}  // namespace tavrik
