#pragma once
// A folder vault on disk whose reads and renames pass a hook first (a test makes them fail or
// wait there, or changes the disk under them), and that can refuse the writes of one file.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "fs/disk_fs.h"

namespace tavrik::testing_app {

class HookedFs final : public Fs {
public:
    explicit HookedFs(std::filesystem::path root) : disk_(std::move(root)) {}
    // Called with the vault path before every read; set before the Fs is shared.
    std::function<void(std::string_view)> before_read;
    // Called with both vault paths before every rename.
    std::function<void(std::string_view, std::string_view)> before_rename;
    // Writes of this vault path are refused, as a disk that won't take them would. A test sets
    // and clears it while the vault's writer threads may be writing, so it is held behind a lock.
    class RefusedPath {
    public:
        RefusedPath& operator=(std::string path) {
            std::lock_guard held(lock_);
            path_ = std::move(path);
            return *this;
        }
        void reset() {
            std::lock_guard held(lock_);
            path_.reset();
        }
        bool refuses(std::string_view path) const {
            std::lock_guard held(lock_);
            return path_ == path;
        }

    private:
        mutable std::mutex lock_;
        std::optional<std::string> path_;
    };
    RefusedPath refused_write;

    const std::filesystem::path& root() const override { return disk_.root(); }
    bool is_on_disk() const override { return true; }
    std::optional<WatchSpec> watch_spec() const override { return disk_.watch_spec(); }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override {
        hook(path);
        return disk_.open_read(path);
    }
    FsResult<std::string> read(std::string_view path) override {
        hook(path);
        return disk_.read(path);
    }
    FsResult<FsMeta> read_with_meta(std::string_view path, std::string& bytes, std::uint64_t max_bytes,
                                    bool read_offline) override {
        hook(path);
        return disk_.read_with_meta(path, bytes, max_bytes, read_offline);
    }
    FsResult<void> write(std::string_view p, std::string_view b) override {
        if (refused_write.refuses(p)) return fs_error(FsErrorKind::permission_denied, "permission denied");
        return disk_.write(p, b);
    }
    FsResult<void> create_new(std::string_view p, std::string_view b) override {
        if (refused_write.refuses(p)) return fs_error(FsErrorKind::permission_denied, "permission denied");
        return disk_.create_new(p, b);
    }
    FsResult<void> append(std::string_view p, std::string_view b) override { return disk_.append(p, b); }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> f) override { return disk_.list(f); }
    FsResult<FsMeta> metadata(std::string_view p) override { return disk_.metadata(p); }
    bool exists(std::string_view p) override { return disk_.exists(p); }
    FsResult<void> create_dir(std::string_view p) override { return disk_.create_dir(p); }
    FsResult<void> create_dir_all(std::string_view p) override { return disk_.create_dir_all(p); }
    FsResult<void> rename(std::string_view a, std::string_view b) override {
        if (before_rename) before_rename(a, b);
        return disk_.rename(a, b);
    }
    FsResult<void> rename_new(std::string_view a, std::string_view b) override {
        if (before_rename) before_rename(a, b);
        return disk_.rename_new(a, b);
    }
    FsResult<void> remove(std::string_view p) override { return disk_.remove(p); }
    // No disk path: every read comes through here.
    std::optional<std::filesystem::path> disk_path(std::string_view) override { return std::nullopt; }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return nullptr; }

private:
    void hook(std::string_view path) const {
        if (before_read) before_read(path);
    }
    DiskFs disk_;
};

}  // namespace tavrik::testing_app
