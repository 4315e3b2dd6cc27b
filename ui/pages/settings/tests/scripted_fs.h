#pragma once
// A MemFs that counts writes and can be told to fail reads, writes or renames with a given
// kind of error: the faults that chmod cannot make when the tests run as root.

#include <atomic>
#include <memory>
#include <mutex>

#include "fs/mem_fs.h"

namespace tavrik {

class ScriptedFs final : public Fs {
public:
    explicit ScriptedFs(std::filesystem::path root = "/config") : mem_(std::move(root)) {}

    std::optional<FsErrorKind> fail_reads;
    std::optional<FsErrorKind> fail_writes;
    std::optional<FsErrorKind> fail_renames;
    std::atomic<int> write_count{0};

    const std::filesystem::path& root() const override { return mem_.root(); }
    bool is_on_disk() const override { return false; }
    std::optional<WatchSpec> watch_spec() const override { return std::nullopt; }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override { return mem_.open_read(path); }
    FsResult<std::string> read(std::string_view path) override {
        if (fail_reads) return fs_error(*fail_reads, "Permission denied");
        return mem_.read(path);
    }
    FsResult<void> write(std::string_view path, std::string_view bytes) override {
        ++write_count;
        if (fail_writes) return fs_error(*fail_writes, "No space left on device");
        return mem_.write(path, bytes);
    }
    FsResult<void> create_new(std::string_view path, std::string_view bytes) override {
        return mem_.create_new(path, bytes);
    }
    FsResult<void> append(std::string_view path, std::string_view bytes) override { return mem_.append(path, bytes); }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) override { return mem_.list(folder); }
    FsResult<FsMeta> metadata(std::string_view path) override { return mem_.metadata(path); }
    bool exists(std::string_view path) override { return mem_.exists(path); }
    FsResult<void> create_dir(std::string_view path) override { return mem_.create_dir(path); }
    FsResult<void> create_dir_all(std::string_view path) override { return mem_.create_dir_all(path); }
    FsResult<void> rename(std::string_view from, std::string_view to) override {
        if (fail_renames) return fs_error(*fail_renames, "Read-only file system");
        return mem_.rename(from, to);
    }
    FsResult<void> remove(std::string_view path) override { return mem_.remove(path); }
    std::optional<std::filesystem::path> disk_path(std::string_view) override { return std::nullopt; }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return nullptr; }

private:
    MemFs mem_;
};

}  // namespace tavrik
