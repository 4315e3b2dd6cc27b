#pragma once
// A remote vault as the window sees it, without a server: the mirror is a folder on disk and the
// test sets what the sync would answer (its notices, a page's versions and their texts).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "fs/disk_fs.h"
#include "remote/remote_vault.h"

namespace tavrik::testing_app {

class FakeRemoteVault final : public Fs, public RemoteVaultOps {
public:
    explicit FakeRemoteVault(std::filesystem::path root) : disk_(std::move(root)) {}

    std::vector<std::string> notices;
    std::uint64_t changes = 0;
    std::vector<remote::RemoteVersionEntry> versions;
    // By version number; a missing one is still being fetched.
    std::map<std::uint64_t, std::string> texts;
    std::vector<std::uint64_t> texts_asked;
    bool all_sent = true;
    remote::SyncStatus sync{remote::SyncStatus::Kind::UpToDate, 0, {}};
    std::uint64_t unsent = 0;
    bool writable = true;
    std::vector<std::chrono::milliseconds> waits;

    const std::filesystem::path& root() const override { return disk_.root(); }
    bool is_on_disk() const override { return true; }
    std::optional<WatchSpec> watch_spec() const override { return std::nullopt; }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override { return disk_.open_read(path); }
    FsResult<std::string> read(std::string_view path) override { return disk_.read(path); }
    FsResult<void> write(std::string_view path, std::string_view bytes) override { return disk_.write(path, bytes); }
    FsResult<void> create_new(std::string_view path, std::string_view bytes) override {
        return disk_.create_new(path, bytes);
    }
    FsResult<void> append(std::string_view path, std::string_view bytes) override { return disk_.append(path, bytes); }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) override { return disk_.list(folder); }
    FsResult<FsMeta> metadata(std::string_view path) override { return disk_.metadata(path); }
    bool exists(std::string_view path) override { return disk_.exists(path); }
    FsResult<void> create_dir(std::string_view path) override { return disk_.create_dir(path); }
    FsResult<void> create_dir_all(std::string_view path) override { return disk_.create_dir_all(path); }
    FsResult<void> rename(std::string_view from, std::string_view to) override { return disk_.rename(from, to); }
    FsResult<void> remove(std::string_view path) override { return disk_.remove(path); }
    std::optional<std::filesystem::path> disk_path(std::string_view path) override { return disk_.disk_path(path); }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return this; }

    std::uint64_t revision() const override { return changes; }
    remote::SyncStatus status() const override { return sync; }
    std::uint64_t unsent_count() const override { return unsent; }
    std::uint64_t pages = 0;
    std::uint64_t page_count() const override { return pages; }
    std::vector<std::string> take_notices() override { return std::exchange(notices, {}); }
    // The server came back without the vault: its notice, taken once; how often the person sent.
    std::optional<std::string> lost;
    int sent_as_new = 0;
    std::optional<std::string> take_server_lost() override { return std::exchange(lost, std::nullopt); }
    void send_this_computers_notes() override {
        ++sent_as_new;
        sync = {remote::SyncStatus::Kind::Connecting, 0, {}};
    }
    // What the sync moved in the mirror: (from, to) vault paths, taken once.
    std::vector<std::pair<std::string, std::string>> moves;
    std::vector<std::pair<std::string, std::string>> take_moves() override { return std::exchange(moves, {}); }
    void mirror_changed(std::vector<std::string>, bool) override {}
    std::optional<bool> take_in_file(std::string_view) override { return std::nullopt; }
    bool can_write(std::string_view path) const override { return writable || path.starts_with("."); }
    const std::string& server() const override { return server_; }
    bool wait_sent(std::chrono::milliseconds most) override {
        waits.push_back(most);
        return all_sent;
    }
    // Pictures still on the server: path -> width and height.
    std::map<std::string, std::array<std::uint32_t, 2>> on_server;
    std::optional<std::array<std::uint32_t, 2>> path_state(std::string_view name) override {
        auto it = on_server.find(std::string(name));
        if (it == on_server.end()) return std::nullopt;
        return it->second;
    }
    // Why the download of a picture still on the server failed: path -> reason.
    std::map<std::string, std::string> fetch_failures;
    std::optional<std::string> fetch_failure(std::string_view name) override {
        auto it = fetch_failures.find(std::string(name));
        if (it == fetch_failures.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> opened, closed;
    void page_opened(std::string_view path) override { opened.emplace_back(path); }
    void page_closed(std::string_view path) override { closed.emplace_back(path); }
    // Live editing: what the next sync of a path hands out; each sync and caret told.
    std::map<std::string, remote::LiveSync> live_next;
    std::vector<std::pair<std::string, std::optional<std::string>>> synced;
    std::vector<std::optional<std::string>> synced_bases;
    std::vector<std::tuple<std::string, CharIdx, CharIdx>> carets_told;
    std::optional<remote::LiveSync> sync_page(std::string_view path, std::optional<std::string> text,
                                              std::optional<std::string> base) override {
        synced.emplace_back(std::string(path), std::move(text));
        synced_bases.push_back(std::move(base));
        auto it = live_next.find(std::string(path));
        if (it == live_next.end()) return remote::LiveSync{};
        remote::LiveSync out = std::move(it->second);
        live_next.erase(it);
        return out;
    }
    void set_caret(std::string_view path, CharIdx anchor, CharIdx head) override {
        carets_told.emplace_back(std::string(path), anchor, head);
    }
    void set_remote_waker(std::function<void()>) override {}
    std::vector<std::string> stamp_keys;
    void set_stamp_keys(std::vector<std::string> keys) override { stamp_keys = std::move(keys); }
    std::vector<remote::RemoteVersionEntry> page_versions(std::string_view) override { return versions; }
    std::optional<std::string> page_version_text(std::string_view, std::uint64_t n) override {
        texts_asked.push_back(n);
        auto it = texts.find(n);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }

private:
    DiskFs disk_;
    std::string server_ = "https://vaults.example.org";
};

}  // namespace tavrik::testing_app
