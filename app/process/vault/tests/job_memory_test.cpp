// A background job that cannot allocate ends with its error shown, and the program goes on:
// the notes listed and the index stay as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <optional>
#include <utility>
#include <thread>

#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/tests/hooked_fs.h"
#include "app/tests/app_test_util.h"
#include "core/vault/chunk_pool.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "shared/fault_seam.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

TEST(JobMemory, AJobThatCantAllocateEndsWithItsErrorShown) {
    struct Case {
        const char* job;
        std::function<void(App&)> run;  // starts the job and takes in how it ended
        const char* status;
        // Where the job fails: at the seam when given, else in every note's reading.
        std::optional<std::pair<FaultSite, Fault>> seam = std::nullopt;
    };
    const auto search_corpus = [](App& app) {
        app.corpus_wanted = true;
        RegionsState& state = regions_state(app);
        refresh_corpus_stage(app, 0.0);
        for (int i = 0; i < 4000 && state.corpus_rx; ++i) {
            refresh_corpus_stage(app, 0.0);
            if (state.corpus_rx) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(app.corpus_ready);
        // The palette says why instead of reading on; closed, the next opening reads again.
        EXPECT_TRUE(state.corpus_failure);
        app.corpus_wanted = false;
        refresh_corpus_stage(app, 0.0);
        EXPECT_FALSE(state.corpus_failure);
        EXPECT_TRUE(state.corpus_stale);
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
        {"search corpus", search_corpus, "Couldn't read your notes for searching: there wasn't enough memory"},
        {"search corpus, listing its paths", search_corpus,
         "Couldn't read your notes for searching: there wasn't enough memory",
         std::pair{FaultSite::search_job, Fault::out_of_memory}},
        {"search corpus, its thread", search_corpus, "Couldn't read your notes for searching",
         std::pair{FaultSite::named_thread, Fault::no_thread}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        testing_app::TempHomes homes;
        const stdfs::path root = homes.root / "Vault";
        // Enough notes for the scan to read them on several threads.
        for (int i = 0; i < 600; ++i) testing_app::write_file(root / ("n" + std::to_string(i) + ".md"), "note\n");
        auto fs = std::make_shared<testing_app::HookedFs>(root);
        auto failing = std::make_shared<std::atomic<bool>>(false);
        fs->before_read = [failing](std::string_view path) {
            if (*failing && path.ends_with(".md")) throw std::bad_alloc();
        };
        App app;
        app.vault_path = root;
        app.fs = fs;
        app.tree = read_vault_tree(*app.fs);
        rescan_vault(app, std::nullopt, std::nullopt, 0);
        const std::size_t notes = app.index.entries.size();
        ASSERT_EQ(notes, 600u);
        for (int i = 0; i < 600; ++i) testing_app::write_file(root / ("n" + std::to_string(i) + ".md"), "changed\n");
        if (c.seam) arm_fault(c.seam->first, c.seam->second);
        else *failing = true;
        c.run(app);
        disarm_faults();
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
