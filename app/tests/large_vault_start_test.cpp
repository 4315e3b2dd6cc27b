// A first start on a vault of 10,000 notes with no index: the tree is there at once while the
// notes are read on a worker, and the first frame asks the font atlas only for fonts it draws.

#include <gtest/gtest.h>

#include <cmath>

#include <imgui_internal.h>

#include <fstream>
#include <set>
#include <string>

#include "app/process/vault/index_copy.h"
#include "app/tests/app_fixture.h"
#include "core/vault/state_writer.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"

namespace tavrik {
namespace {

constexpr int kLargeVaultNotes = 10'000;

std::size_t notes_in_tree(const VaultTree& tree) { return note_nodes(tree.nodes).size(); }

struct LargeVaultStart : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        for (int i = 0; i < kLargeVaultNotes; ++i) {
            const std::filesystem::path folder = vault / ("Folder " + std::to_string(i % 40));
            if (i < 40) std::filesystem::create_directories(folder);
            std::ofstream(folder / ("Note " + std::to_string(i) + ".md"))
                << "# Note " << i << "\n\nSee [[Note " << (i + 1) % kLargeVaultNotes << "]] #topic" << i % 50 << "\n";
        }
    }
};

TEST_F(LargeVaultStart, ShowsTheTreeAtOnceAndTakesTheNotesInFromTheBackground) {
    build();
    // The two notes of the small fixture and the 10,000.
    const std::size_t all = kLargeVaultNotes + 2;
    EXPECT_EQ(notes_in_tree(app->tree), all);
    EXPECT_TRUE(app->scan_rx) << "the notes are read on a worker";
    EXPECT_LT(app->index.entries.size(), all);
    settle();
    EXPECT_EQ(app->index.entries.size(), all);
    EXPECT_EQ(notes_in_tree(app->tree), all);
    const std::set<std::string> tags(app->tags.begin(), app->tags.end());
    EXPECT_TRUE(tags.count("topic0") && tags.count("topic49") && tags.count("start")) << tags.size() << " tags";
}

// The program's own start: the start-up job lists the tree without reading the notes, and the
// opening that takes its result reads them in the background.
TEST_F(LargeVaultStart, TheStartupJobLeavesTheNotesToTheBackgroundScan) {
    startup_index_job(vault);
    build();
    const std::size_t all = kLargeVaultNotes + 2;
    EXPECT_EQ(notes_in_tree(app->tree), all);
    EXPECT_TRUE(app->scan_rx);
    settle();
    EXPECT_EQ(app->index.entries.size(), all);
}

// A returning start: the opening takes the start-up job's index and tree as they are, and a
// note changed after the job read it is read again on a worker.
using WarmStart = AppFixture;
TEST_F(WarmStart, TakesTheStartupIndexAndSeesANoteChangedSince) {
    startup_index_job(vault);
    testing_app::write_file(vault / "Welcome.md", "# Welcome\n\nHello #start and #fresh\n");
    build();
    EXPECT_EQ(notes_in_tree(app->tree), 2u);
    EXPECT_FALSE(note_has_tag(app->index, vault / "Welcome.md", "fresh")) << "the job's entry, read before the change";
    EXPECT_TRUE(note_has_tag(app->index, vault / "Projects" / "Plan.md", "work"));
    EXPECT_TRUE(app->scan_rx) << "what changed since is looked for on a worker";
    settle();
    EXPECT_TRUE(note_has_tag(app->index, vault / "Welcome.md", "fresh"));
    const std::set<std::string> tags(app->tags.begin(), app->tags.end());
    EXPECT_TRUE(tags.count("fresh") && tags.count("work")) << tags.size() << " tags";
}

// A returning start whose start-up job found a kept index: the job hands it over as kept, and
// the notes changed since are read again on a worker.
TEST_F(WarmStart, TheStartupJobHandsTheKeptIndexOverAndTheWorkerCatchesUp) {
    build();
    settle();
    save_index(*app);
    wait_for_state_writes();
    app.reset();
    wait_for_state_writes();
    testing_app::write_file(vault / "Welcome.md", "# Welcome\n\nHello #fresh\n");
    reset_startup_index_for_tests();
    startup_index_job(vault);
    build();
    EXPECT_EQ(notes_in_tree(app->tree), 2u);
    EXPECT_TRUE(note_has_tag(app->index, vault / "Welcome.md", "start")) << "the kept entry";
    EXPECT_TRUE(app->scan_rx);
    settle();
    EXPECT_TRUE(note_has_tag(app->index, vault / "Welcome.md", "fresh"));
    EXPECT_FALSE(note_has_tag(app->index, vault / "Welcome.md", "start"));
}

// A returning start that opens the vault before the start-up job stored anything: the index
// file's entries are there at once, and the notes are checked against them on a worker rather
// than on the opening's thread.
TEST_F(LargeVaultStart, AnOpeningAheadOfTheStartupJobTakesTheIndexFileAndChecksOnAWorker) {
    build();
    settle();
    save_index(*app);
    wait_for_state_writes();
    ASSERT_TRUE(std::filesystem::exists(index_file_path(vault).value()));
    app.reset();
    wait_for_state_writes();
    const std::filesystem::path changed = vault / "Folder 3" / "Note 3.md";
    testing_app::write_file(changed, "# Note 3\n\nNow #fresh\n");
    reset_startup_index_for_tests();  // the job has stored nothing yet
    build();
    const std::size_t all = kLargeVaultNotes + 2;
    EXPECT_EQ(app->index.entries.size(), all) << "the index file's entries, before any note is read";
    EXPECT_EQ(notes_in_tree(app->tree), all);
    EXPECT_TRUE(app->scan_rx) << "the notes are checked on a worker";
    EXPECT_FALSE(note_has_tag(app->index, changed, "fresh"));
    settle();
    EXPECT_TRUE(note_has_tag(app->index, changed, "fresh"));
    EXPECT_FALSE(note_has_tag(app->index, changed, "topic3"));
}

TEST_F(LargeVaultStart, TheFirstFramesRasteriseNoSizeTheyDoNotDraw) {
    build();
    // The first frame installs the fonts; the second draws with them.
    run_frame();
    run_frame();
    std::set<long> drawn;
    for (const PaintedText& text : h.painted_text())
        for (const PaintedFont& f : text.fonts) drawn.insert(std::lround(f.size_px));
    const ImFontAtlasBuilder* builder = h.fonts().atlas()->Builder;
    ASSERT_NE(builder, nullptr);
    std::size_t rasterised = 0;
    for (int i = 0; i < builder->BakedPool.Size; ++i) {
        const ImFontBaked& baked = builder->BakedPool[i];
        // Every size holds its replacement glyphs; a size with more was drawn with.
        if (baked.WantDestroy || baked.Glyphs.Size <= 3) continue;
        ++rasterised;
        const long px = std::lround(baked.Size * baked.RasterizerDensity);
        EXPECT_TRUE(drawn.count(px) || baked.Size == ImGui::GetStyle().FontSizeBase)
            << "glyphs rasterised at " << px << " px, which nothing in the frame drew";
    }
    EXPECT_GT(rasterised, 0u);
    settle();  // the scan's worker ends here, not during a later test
}

}  // namespace
}  // namespace tavrik
