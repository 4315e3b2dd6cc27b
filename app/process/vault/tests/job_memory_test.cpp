// A background job that cannot allocate ends with its error shown, and the program goes on:
// the notes listed and the index stay as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <thread>

#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "app/tests/app_test_util.h"
#include "core/vault/chunk_pool.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

// A folder vault whose reads of notes fail to allocate once `failing` is set.
class StarvedFs final : public Fs {
public:
    explicit StarvedFs(stdfs::path root) : disk_(std::move(root)) {}
    std::atomic<bool> failing{false};

    const stdfs::path& root() const override { return disk_.root(); }
    bool is_on_disk() const override { return true; }
    std::optional<WatchSpec> watch_spec() const override { return disk_.watch_spec(); }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override {
        starve(path);
        return disk_.open_read(path);
    }
    FsResult<std::string> read(std::string_view path) override {
        starve(path);
        return disk_.read(path);
    }
    FsResult<FsMeta> read_with_meta(std::string_view path, std::string& bytes, std::uint64_t max_bytes,
                                    bool read_offline) override {
        starve(path);
        return disk_.read_with_meta(path, bytes, max_bytes, read_offline);
    }
    FsResult<void> write(std::string_view p, std::string_view b) override { return disk_.write(p, b); }
    FsResult<void> create_new(std::string_view p, std::string_view b) override { return disk_.create_new(p, b); }
    FsResult<void> append(std::string_view p, std::string_view b) override { return disk_.append(p, b); }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> f) override { return disk_.list(f); }
    FsResult<FsMeta> metadata(std::string_view p) override { return disk_.metadata(p); }
    bool exists(std::string_view p) override { return disk_.exists(p); }
    FsResult<void> create_dir(std::string_view p) override { return disk_.create_dir(p); }
    FsResult<void> create_dir_all(std::string_view p) override { return disk_.create_dir_all(p); }
    FsResult<void> rename(std::string_view a, std::string_view b) override { return disk_.rename(a, b); }
    FsResult<void> remove(std::string_view p) override { return disk_.remove(p); }
    // No disk path: every read comes through here.
    std::optional<stdfs::path> disk_path(std::string_view) override { return std::nullopt; }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return nullptr; }

private:
    void starve(std::string_view path) const {
        if (failing && path.ends_with(".md")) throw std::bad_alloc();
    }
    DiskFs disk_;
};

TEST(JobMemory, AJobThatCantAllocateEndsWithItsErrorShown) {
    struct Case {
        const char* job;
        std::function<void(App&)> run;  // starts the job and takes in how it ended
        const char* status;
    };
    const Case cases[] = {
        {"vault scan",
         [](App& app) {
             app.last_scan_at.reset();
             ASSERT_TRUE(spawn_vault_scan(app));
             for (int i = 0; i < 4000 && app.scan_rx; ++i) {
                 take_scan_result(app, 0.0);
                 if (app.scan_rx) std::this_thread::sleep_for(std::chrono::milliseconds(2));
             }
         },
         "Couldn't read the vault's notes: there wasn't enough memory"},
        {"search corpus",
         [](App& app) {
             app.corpus_wanted = true;
             RegionsState& state = regions_state(app);
             refresh_corpus_stage(app, 0.0);
             for (int i = 0; i < 4000 && state.corpus_rx; ++i) {
                 refresh_corpus_stage(app, 0.0);
                 if (state.corpus_rx) std::this_thread::sleep_for(std::chrono::milliseconds(2));
             }
             EXPECT_FALSE(app.corpus_ready);
         },
         "Couldn't read your notes for searching: there wasn't enough memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        testing_app::TempHomes homes;
        const stdfs::path root = homes.root / "Vault";
        // Enough notes for the scan to read them on several threads.
        for (int i = 0; i < 600; ++i) testing_app::write_file(root / ("n" + std::to_string(i) + ".md"), "note\n");
        auto fs = std::make_shared<StarvedFs>(root);
        App app;
        app.vault_path = root;
        app.fs = fs;
        app.tree = read_vault_tree(*app.fs);
        rescan_vault(app, std::nullopt, std::nullopt, 0);
        const std::size_t notes = app.index.entries.size();
        ASSERT_EQ(notes, 600u);
        for (int i = 0; i < 600; ++i) testing_app::write_file(root / ("n" + std::to_string(i) + ".md"), "changed\n");
        fs->failing = true;
        c.run(app);
        ASSERT_TRUE(app.status.text);
        EXPECT_NE(app.status.text->find(c.status), std::string::npos) << *app.status.text;
        EXPECT_EQ(app.index.entries.size(), notes);
        EXPECT_FALSE(app.tree.nodes.empty());
    }
}

// The kept threads carry a task's failure back to the caller, and serve the next call.
TEST(JobMemory, TheChunkPoolHandsATasksFailureToItsCaller) {
    std::atomic<int> ran{0};
    bool thrown = false;
    try {
        (void)run_on_chunk_pool(64, [&](std::size_t c) {
            ran.fetch_add(1);
            if (c % 7 == 3) throw std::bad_alloc();
        });
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(ran.load(), 64);
    std::atomic<int> again{0};
    EXPECT_NO_THROW((void)run_on_chunk_pool(16, [&](std::size_t) { again.fetch_add(1); }));
    EXPECT_EQ(again.load(), 16);
}

}  // namespace
}  // namespace tavrik
