#pragma once
// A history store over an in-memory vault, for the history tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/history/history_store.h"
#include "fs/mem_fs.h"

namespace tavrik {

// Seconds in a day.
inline constexpr std::uint64_t kDayS = 86'400;

// Forwards every operation to an in-memory vault; tests override the ones they break.
class ForwardingFs : public Fs {
public:
    std::shared_ptr<MemFs> inner = std::shared_ptr<MemFs>(MemFs::empty());

    const std::filesystem::path& root() const override { return inner->root(); }
    bool is_on_disk() const override { return false; }
    std::optional<WatchSpec> watch_spec() const override { return std::nullopt; }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override {
        return inner->open_read(path);
    }
    FsResult<std::string> read(std::string_view path) override { return inner->read(path); }
    FsResult<void> write(std::string_view path, std::string_view bytes) override {
        return inner->write(path, bytes);
    }
    FsResult<void> create_new(std::string_view path, std::string_view bytes) override {
        return inner->create_new(path, bytes);
    }
    FsResult<void> append(std::string_view path, std::string_view bytes) override {
        return inner->append(path, bytes);
    }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) override {
        return inner->list(folder);
    }
    FsResult<FsMeta> metadata(std::string_view path) override { return inner->metadata(path); }
    bool exists(std::string_view path) override { return inner->exists(path); }
    FsResult<void> create_dir(std::string_view path) override { return inner->create_dir(path); }
    FsResult<void> create_dir_all(std::string_view path) override {
        return inner->create_dir_all(path);
    }
    FsResult<void> rename(std::string_view from, std::string_view to) override {
        return inner->rename(from, to);
    }
    FsResult<void> remove(std::string_view path) override { return inner->remove(path); }
    std::optional<std::filesystem::path> disk_path(std::string_view) override { return std::nullopt; }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return nullptr; }
};

class HistoryFixture : public ::testing::Test {
protected:
    std::shared_ptr<MemFs> fs = std::shared_ptr<MemFs>(MemFs::empty());
    HistoryStore store = HistoryStore::open(fs, "dev1");

    HistoryStore other_device(const std::string& device) const {
        return HistoryStore::open(fs, device);
    }

    std::string read(const std::string& path) {
        auto bytes = fs->read(path);
        EXPECT_TRUE(bytes.ok()) << path;
        return bytes.ok() ? *bytes : std::string();
    }

    void write(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(fs->write(path, bytes).ok()) << path;
    }
};

}  // namespace tavrik
