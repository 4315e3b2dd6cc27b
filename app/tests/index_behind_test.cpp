// A large index file's entries decoded after the rest: the opening shows the tree without them,
// a later frame takes them in and only then scans, and the state once they land is the one a
// whole load gives. A damaged file still opens, and the scan brings every note back.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/notes/documents/rename_entry.h"
#include "app/notes/quit.h"
#include "app/process/vault/index_behind.h"
#include "app/process/vault/index_copy.h"
#include "app/tests/app_fixture.h"
#include "core/vault/note_path.h"
#include "core/vault/state_writer.h"
#include "core/vault/vault_index.h"

namespace tavrik {
namespace {

using EntrySummary = std::tuple<std::vector<std::string>, std::vector<std::string>, std::string, bool>;

// Every entry by its path: tags, links, title and whether it carries a waypoint.
std::map<std::string, EntrySummary> summary_of(const VaultIndex& index) {
    std::map<std::string, EntrySummary> out;
    for (const auto& [id, entry] : index.entries) {
        if (!entry.path) continue;
        out[*entry.path] = {entry.tags, entry.links, entry.title ? std::string(*entry.title) : std::string(),
                            entry.has_waypoint};
    }
    return out;
}

struct IndexBehindTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        for (int i = 0; i < 40; ++i)
            testing_app::write_file(vault / ("Folder " + std::to_string(i % 4)) / ("Note " + std::to_string(i) + ".md"),
                                    "---\ntitle: Title " + std::to_string(i) + "\n---\n# Note " + std::to_string(i) +
                                        "\n\nSee [[Note " + std::to_string((i + 1) % 40) + "]] #topic" +
                                        std::to_string(i % 5) + "\n");
    }
    // A first start that writes the index file, then a closed window.
    void keep_an_index_file() {
        build();
        settle();
        save_index(*app);
        wait_for_state_writes();
        kept = summary_of(app->index);
        app.reset();
        wait_for_state_writes();
        reset_startup_index_for_tests();
        ASSERT_TRUE(std::filesystem::exists(index_file_path(vault).value()));
    }
    // Opens the window on the start-up reader's result with the entries held back, as while
    // the reader still decodes them; they are in `held`.
    std::shared_ptr<IndexBehind> open_with_entries_held() {
        startup_index_job(vault, 0);
        std::optional<StartupIndex> early = take_startup_index(vault);
        if (!early || !early->index_behind) return nullptr;
        std::shared_ptr<IndexBehind> behind = early->index_behind;
        {
            std::lock_guard guard(behind->lock);
            held = std::exchange(behind->index, std::nullopt);
            behind->done = false;
        }
        store_startup_index(std::move(*early));
        build();
        return behind;
    }
    std::map<std::string, EntrySummary> kept;
    std::optional<VaultIndex> held;
};

TEST_F(IndexBehindTest, TheEntriesLandAfterTheRestAsAWholeLoadGivesThem) {
    keep_an_index_file();
    ASSERT_EQ(kept.size(), 42u);
    const std::string bytes = read_index_bytes(index_file_path(vault).value());
    const VaultIndex whole = index_parts_from_bytes(bytes, vault::lossy_utf8(vault.native()), vault).index;
    EXPECT_EQ(summary_of(whole), kept);

    startup_index_job(vault, 0);
    std::optional<StartupIndex> early = take_startup_index(vault);
    ASSERT_TRUE(early);
    EXPECT_TRUE(early->index.entries.empty()) << "the first result holds the tree alone";
    EXPECT_EQ(note_nodes(early->tree.nodes).size(), 42u);
    ASSERT_TRUE(early->index_behind);
    std::lock_guard guard(early->index_behind->lock);
    ASSERT_TRUE(early->index_behind->done && early->index_behind->index);
    EXPECT_EQ(summary_of(*early->index_behind->index), kept);
    // A small file's entries come with the rest, as before.
    startup_index_job(vault);
    std::optional<StartupIndex> at_once = take_startup_index(vault);
    ASSERT_TRUE(at_once);
    EXPECT_FALSE(at_once->index_behind);
    EXPECT_EQ(summary_of(at_once->index), kept);
}

TEST_F(IndexBehindTest, TheWindowScansOnlyOnceTheEntriesLandAndEndsAsAfterAWholeLoad) {
    keep_an_index_file();
    testing_app::write_file(vault / "Welcome.md", "# Welcome\n\nHello #fresh\n");
    std::shared_ptr<IndexBehind> behind = open_with_entries_held();
    ASSERT_TRUE(behind);
    EXPECT_EQ(app->index_behind, behind);
    EXPECT_EQ(note_nodes(app->tree.nodes).size(), 42u) << "the tree is there at once";
    run_frame();
    run_frame();
    EXPECT_FALSE(app->scan_rx) << "no scan before the entries land: it would find every note new";
    finish_index_behind(*behind, std::move(held));
    settle();
    EXPECT_FALSE(app->index_behind);
    std::map<std::string, EntrySummary> now = summary_of(app->index);
    EXPECT_TRUE(note_has_tag(app->index, vault / "Welcome.md", "fresh")) << "the scan saw the change since";
    now.erase((vault / "Welcome.md").native());
    kept.erase((vault / "Welcome.md").native());
    EXPECT_EQ(now, kept);
    const std::set<std::string> tags(app->tags.begin(), app->tags.end());
    EXPECT_TRUE(tags.count("topic0") && tags.count("topic4") && tags.count("fresh") && tags.count("work"))
        << tags.size() << " tags";
}

// A rename before the entries land waits for them: the notes linking to the renamed one are
// found from every note's links, and their links follow it.
TEST_F(IndexBehindTest, ARenameBeforeTheEntriesLandRewritesTheLinksToIt) {
    keep_an_index_file();
    std::shared_ptr<IndexBehind> behind = open_with_entries_held();
    ASSERT_TRUE(behind);
    run_frame();
    // The reader hands them over while the rename may already wait.
    std::thread reader([&] { finish_index_behind(*behind, std::move(held)); });
    const std::filesystem::path from = vault / "Folder 1" / "Note 1.md";
    FsResult<RewriteCounts> renamed = rename_entry(*app, from, vault / "Folder 1" / "Renamed 1.md", 0.0);
    reader.join();
    ASSERT_TRUE(renamed) << renamed.error();
    std::ifstream in(vault / "Folder 0" / "Note 0.md");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("[[Renamed 1]]"), std::string::npos) << text;
    EXPECT_FALSE(app->index_behind);
    settle();
}

// Quitting before the entries land waits for them: the file the last save writes holds every
// note, and what was stored meanwhile.
TEST_F(IndexBehindTest, QuittingBeforeTheEntriesLandKeepsThemInTheFile) {
    keep_an_index_file();
    std::shared_ptr<IndexBehind> behind = open_with_entries_held();
    ASSERT_TRUE(behind);
    const std::string text = "# Welcome\n\nHello #fresh\n";
    testing_app::write_file(vault / "Welcome.md", text);
    update_note_entry(app->index, vault / "Welcome.md", text);
    std::thread reader([&] { finish_index_behind(*behind, std::move(held)); });
    on_exit(*app, std::chrono::milliseconds(0));
    reader.join();
    app.reset();
    wait_for_state_writes();
    const std::string bytes = read_index_bytes(index_file_path(vault).value());
    const VaultIndex saved = index_parts_from_bytes(bytes, vault::lossy_utf8(vault.native()), vault).index;
    EXPECT_EQ(saved.entries.size(), 42u);
    EXPECT_TRUE(note_has_tag(saved, vault / "Welcome.md", "fresh"));
    EXPECT_TRUE(note_has_tag(saved, vault / "Folder 3" / "Note 3.md", "topic3"));
}

TEST_F(IndexBehindTest, WhatIsStoredMeanwhileIsNewerThanTheFile) {
    VaultIndex file;
    NoteEntry a;
    a.tags = {"old"};
    a.stamp = FileStamp{1, 1};
    index_insert(file, vault / "a.md", a);
    NoteEntry b;
    b.tags = {"b"};
    b.stamp = FileStamp{1, 1};
    index_insert(file, vault / "b.md", b);
    file.dirty = false;

    VaultIndex meanwhile;
    NoteEntry fresh;
    fresh.tags = {"new"};
    fresh.stamp = FileStamp{2, 2};
    index_insert(meanwhile, vault / "a.md", fresh);
    index_insert(meanwhile, vault / "c.md", NoteEntry{});
    meanwhile.generation = 40;
    take_in_index_behind(meanwhile, std::move(file));
    EXPECT_EQ(meanwhile.entries.size(), 3u);
    EXPECT_TRUE(note_has_tag(meanwhile, vault / "a.md", "new"));
    EXPECT_FALSE(note_has_tag(meanwhile, vault / "a.md", "old"));
    EXPECT_TRUE(note_has_tag(meanwhile, vault / "b.md", "b"));
    EXPECT_EQ(meanwhile.tags.count("old"), 0u);
    EXPECT_GT(meanwhile.generation, 40u) << "readers that cached the index see it changed";
    EXPECT_TRUE(meanwhile.dirty) << "the file lacks what was stored meanwhile";
}

// A damaged file opens the tree all the same, and the scan that follows reads again every note
// the file no longer gives: nothing is lost.
TEST_F(IndexBehindTest, ADamagedTailGivesTheTreeAndAScanThatBringsEveryNoteBack) {
    keep_an_index_file();
    const std::filesystem::path file = index_file_path(vault).value();
    const std::string whole = read_index_bytes(file);
    ASSERT_GT(whole.size(), 200u);
    // The last bytes (the sections after the entries), then half the file (the entries too).
    for (const std::size_t kept_bytes : {whole.size() - 40, whole.size() / 2}) {
        SCOPED_TRACE(kept_bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, kept_bytes);
        reset_startup_index_for_tests();
        startup_index_job(vault, 0);
        build();
        EXPECT_EQ(note_nodes(app->tree.nodes).size(), 42u);
        settle();
        EXPECT_EQ(summary_of(app->index), kept);
        app.reset();
        wait_for_state_writes();
    }
}

}  // namespace
}  // namespace tavrik
