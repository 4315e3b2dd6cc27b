// Background work started for a vault that is closed before its result is taken in: nothing of
// it reaches the vault open by then, and no file of the closed vault changes afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/note_writes.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/rewrite/replace_all.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/tests/hooked_fs.h"
#include "app/tests/app_test_util.h"
#include "app/vaults/opening/open_vault.h"
#include "core/search/search_run.h"
#include "core/vault/state_writer.h"
#include "core/vault/vault_index.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

// Holds reads of notes while closed, so a job started meanwhile is still reading at the switch.
struct ReadGate {
    std::mutex lock;
    std::condition_variable opened;
    bool closed = false;
    void wait() {
        std::unique_lock hold(lock);
        opened.wait(hold, [&] { return !closed; });
    }
    void set(bool close) {
        {
            std::lock_guard hold(lock);
            closed = close;
        }
        opened.notify_all();
    }
};

struct TwoVaults {
    testing_app::TempHomes homes;
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
    stdfs::path old_root = homes.root / "Old";
    stdfs::path new_root = homes.root / "New";
    App app;

    TwoVaults() {
        stdfs::create_directories(old_root);
        stdfs::create_directories(new_root);
        testing_app::write_file(old_root / "Ledger.md", "the word comet in the old vault\n");
        testing_app::write_file(old_root / "Only old.md", "comet again\n");
        testing_app::write_file(new_root / "Fresh.md", "a note of the new vault\n");
        app.writers = PathWriters::make();
        auto old_fs = std::make_shared<testing_app::HookedFs>(old_root);
        old_fs->before_read = [gate = gate](std::string_view path) {
            if (path.ends_with(".md")) gate->wait();
        };
        open_vault(app, old_root, old_fs, 0.0);
        settle_scan();
    }
    ~TwoVaults() {
        gate->set(false);
        app.writers->wait_idle();
        wait_for_state_writes();
    }
    // The old vault's reads still held are let go once the new vault is open.
    void switch_vault() {
        open_vault(app, new_root, std::make_shared<DiskFs>(new_root), 0.0);
        gate->set(false);
    }
    void settle_scan() {
        for (int i = 0; i < 4000 && app.scan_rx; ++i) {
            take_scan_result(app, 0.0);
            if (app.scan_rx) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(app.scan_rx);
    }
    void settle_corpus() {
        for (int i = 0; i < 4000 && !app.corpus_ready; ++i) {
            refresh_corpus_stage(app, 0.0);
            if (!app.corpus_ready) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(app.corpus_ready);
    }
    // The corpus read started for the open vault, still reading at the switch.
    void start_corpus() {
        // A note it must read again (the corpus reads only what changed), held at the gate.
        testing_app::write_file(old_root / "Only old.md", "comet again\n");
        gate->set(true);
        app.corpus_wanted = true;
        RegionsState& state = regions_state(app);
        for (int i = 0; i < 100 && !state.corpus_rx; ++i) refresh_corpus_stage(app, 0.0);
        ASSERT_TRUE(state.corpus_rx);
    }
    // Whether anything the app holds for the open vault names a path of the closed one.
    std::vector<std::string> old_paths_held() const {
        std::vector<std::string> out;
        const std::string prefix = old_root.string() + "/";
        for (const auto& [key, slot] : app.search.entries())
            if (slot.key->starts_with(prefix)) out.push_back("search: " + *slot.key);
        for (const auto& [path, id] : app.index.paths)
            if (path->starts_with(prefix)) out.push_back("index: " + *path);
        return out;
    }
};

TEST(ClosedVaultJobs, AResultOfTheClosedVaultNeverReachesTheOpenOne) {
    struct Case {
        const char* job;
        std::function<void(TwoVaults&)> start;   // in the old vault
        std::function<void(TwoVaults&)> finish;  // in the new one, taking results in
    };
    const Case cases[] = {
        {"search corpus",
         [](TwoVaults& v) { v.start_corpus(); },
         [](TwoVaults& v) {
             v.app.corpus_wanted = true;
             v.settle_corpus();
             EXPECT_EQ(v.app.search.entries().size(), 1u);
             EXPECT_TRUE(v.app.search.find((v.new_root / "Fresh.md").string()));
         }},
        {"vault scan",
         [](TwoVaults& v) {
             testing_app::write_file(v.old_root / "Late.md", "comet, written after the last scan\n");
             v.app.last_scan_at.reset();
             ASSERT_TRUE(spawn_vault_scan(v.app));
         },
         [](TwoVaults& v) {
             v.settle_scan();
             ASSERT_NE(find_entry(v.app.index, v.new_root / "Fresh.md"), nullptr);
             EXPECT_EQ(v.app.index.entries.size(), 1u);
         }},
        {"note write",
         [](TwoVaults& v) {
             open_document(v.app, v.old_root / "Ledger.md", true, {}, 0);
             v.app.notes.back().editor.doc.insert_text("typed ");
             // The result is held in its channel until after the switch.
             ASSERT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
             v.app.writers->wait_idle();
         },
         [](TwoVaults& v) {
             v.app.corpus_wanted = true;
             v.settle_corpus();
             take_write_results(v.app, 0);
             EXPECT_EQ(testing_app::read_file(v.old_root / "Ledger.md"), "typed the word comet in the old vault\n");
             EXPECT_TRUE(v.app.writes_in_flight.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        TwoVaults v;
        v.app.corpus_wanted = true;
        v.settle_corpus();
        c.start(v);
        v.switch_vault();
        c.finish(v);
        v.settle_scan();
        EXPECT_EQ(v.old_paths_held(), std::vector<std::string>{});
        EXPECT_EQ(v.app.vault_path, v.new_root);
    }
}

// A switch while the palette shows a text search, the old vault's corpus read and nothing under
// way: the open search reads the new vault's notes without the palette being closed.
TEST(ClosedVaultJobs, ASwitchWithTheTextSearchOpenReadsTheNewVault) {
    TwoVaults v;
    v.app.palette = PaletteState{};
    v.app.palette->query = "/comet";
    v.settle_corpus();
    ASSERT_TRUE(v.app.search.find((v.old_root / "Ledger.md").string()));
    v.switch_vault();
    v.settle_scan();
    v.settle_corpus();
    EXPECT_EQ(v.app.search.entries().size(), 1u);
    EXPECT_TRUE(v.app.search.find((v.new_root / "Fresh.md").string()));
    EXPECT_EQ(v.old_paths_held(), std::vector<std::string>{});
}

// Replace in notes after a switch made while the old vault's notes were still being read: it
// finds and rewrites notes of the open vault only.
TEST(ClosedVaultJobs, ReplaceInNotesAfterASwitchLeavesTheClosedVaultAlone) {
    TwoVaults v;
    testing_app::write_file(v.new_root / "Fresh.md", "a comet in the new vault\n");
    v.start_corpus();
    start_replace_in_notes(v.app);
    v.switch_vault();
    EXPECT_FALSE(v.app.replace_all);  // the old vault's dialog closed with it
    v.settle_scan();
    start_replace_in_notes(v.app);
    ASSERT_TRUE(v.app.replace_all);
    v.settle_corpus();
    ReplaceAllDialog& d = *v.app.replace_all;
    d.query = "comet";
    d.with_text = "planet";
    recompute_matches(v.app, d);
    ASSERT_EQ(d.matches.size(), 1u);
    EXPECT_EQ(d.matches[0].path, v.new_root / "Fresh.md");
    // Even a corpus that still named a note of the closed vault rewrites nothing there.
    v.app.search.update_note((v.old_root / "Only old.md").string(), "comet again\n", true);
    run_rewrite(v.app, d, 0);
    EXPECT_EQ(testing_app::read_file(v.new_root / "Fresh.md"), "a planet in the new vault\n");
    EXPECT_EQ(testing_app::read_file(v.old_root / "Only old.md"), "comet again\n");
    EXPECT_EQ(testing_app::read_file(v.old_root / "Ledger.md"), "the word comet in the old vault\n");
}

}  // namespace
}  // namespace tavrik
