#pragma once
// A MemFs behind knobs the trees and trash need in tests: listings in reverse name order,
// folders that cannot be listed, entries shown as links, and operations that fail. Listing may
// go on on several threads at once while the knobs are left alone.

#include <atomic>
#include <functional>
#include <new>
#include <set>
#include <string>

#include "fs/fs.h"
#include "fs/mem_fs.h"

namespace tavrik::testing {

class KnobFs final : public Fs {
public:
    explicit KnobFs(std::filesystem::path root = "/v") : mem_(std::move(root)) {}

    MemFs& mem() { return mem_; }

    bool reverse_listing = false;
    std::set<std::string> unlistable;  // vault folders ("" = the root) whose listing fails
    std::set<std::string> links;       // vault paths listed as links (not folders)
    std::set<std::string> out_of_memory;  // vault folders whose listing throws std::bad_alloc
    // Consulted before create_dir, write and rename; an error stops the operation.
    std::function<FsResult<void>(std::string_view op, std::string_view path)> fail;
    // Every `op` fails with this error.
    void fail_every(std::string op, FsErrorKind kind, std::string message) {
        fail = [=](std::string_view o, std::string_view) -> FsResult<void> {
            if (o == op) return fs_error(kind, message);
            return {};
        };
    }
    std::atomic<int> list_calls{0};
    int metadata_calls = 0;

    const std::filesystem::path& root() const override { return mem_.root(); }
    bool is_on_disk() const override { return false; }
    std::optional<WatchSpec> watch_spec() const override { return std::nullopt; }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view p) override { return mem_.open_read(p); }
    FsResult<std::string> read(std::string_view p) override { return mem_.read(p); }
    FsResult<void> write(std::string_view p, std::string_view b) override {
        if (auto r = check("write", p); !r) return r;
        return mem_.write(p, b);
    }
    FsResult<void> create_new(std::string_view p, std::string_view b) override { return mem_.create_new(p, b); }
    FsResult<void> append(std::string_view p, std::string_view b) override { return mem_.append(p, b); }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) override {
        ++list_calls;
        if (out_of_memory.count(std::string(folder.value_or("")))) throw std::bad_alloc();
        if (unlistable.count(std::string(folder.value_or("")))) {
            return fs_error(FsErrorKind::permission_denied, "no permission");
        }
        auto listed = mem_.list(folder);
        if (!listed) return listed;
        std::vector<ListEntry> entries = std::move(listed.value());
        for (auto& e : entries) {
            std::string path = folder ? std::string(*folder) + "/" + e.name : e.name;
            if (links.count(path)) {
                e.is_dir = false;
                e.is_link = true;
            }
        }
        if (reverse_listing) std::reverse(entries.begin(), entries.end());
        return entries;
    }
    FsResult<FsMeta> metadata(std::string_view p) override {
        ++metadata_calls;
        return mem_.metadata(p);
    }
    bool exists(std::string_view p) override {
        ++metadata_calls;
        return mem_.exists(p);
    }
    FsResult<void> create_dir(std::string_view p) override {
        if (auto r = check("create_dir", p); !r) return r;
        return mem_.create_dir(p);
    }
    FsResult<void> create_dir_all(std::string_view p) override { return mem_.create_dir_all(p); }
    FsResult<void> rename(std::string_view from, std::string_view to) override {
        if (auto r = check("rename", from); !r) return r;
        return mem_.rename(from, to);
    }
    FsResult<void> remove(std::string_view p) override { return mem_.remove(p); }
    std::optional<std::filesystem::path> disk_path(std::string_view) override { return std::nullopt; }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return nullptr; }

private:
    FsResult<void> check(std::string_view op, std::string_view path) {
        if (fail) return fail(op, path);
        return {};
    }

    MemFs mem_;
};

}  // namespace tavrik::testing
