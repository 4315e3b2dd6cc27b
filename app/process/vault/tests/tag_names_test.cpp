// The application's tag names patched from the notes whose tags change, held against the list
// made again from the whole index after every step: one note at a time, many at once, and
// scans of the vault's files landing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/tag_names.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"

namespace tavrik {
namespace {

struct TagStep {
    const char* note;
    std::optional<std::vector<std::string>> tags;  // none: the note leaves the index
    const char* what;
};

TEST(TagNames, PatchedAfterEachNotesChangeEqualsTheWholeList) {
    const TagStep steps[] = {
        {"a.md", std::vector<std::string>{"Work", "idea"}, "two new tags"},
        {"b.md", std::vector<std::string>{"work", "Home"}, "another spelling of a held tag"},
        {"a.md", std::vector<std::string>{"idea"}, "the first spelling's note lets go; another holds it"},
        {"b.md", std::vector<std::string>{"Home"}, "the last holder, spelling it otherwise, lets go"},
        {"a.md", std::vector<std::string>{"Idea"}, "renamed by case by its only note"},
        {"c.md", std::vector<std::string>{"project/alpha", "Home"}, "a nested tag"},
        {"b.md", std::vector<std::string>{}, "all of a note's tags go; another note keeps one"},
        {"c.md", std::vector<std::string>{"project/beta", "home"}, "the only holder respells and renames"},
        {"d.md", std::vector<std::string>{"x", "X", "idea"}, "two spellings in one note"},
        {"d.md", std::vector<std::string>{"X"}, "one of them stays"},
        {"a.md", std::nullopt, "a note leaves the index"},
        {"a.md", std::vector<std::string>{"idea", "zeta"}, "it comes back"},
        {"c.md", std::vector<std::string>{"zeta", "project/beta"}, "a tag already listed"},
        {"d.md", std::nullopt, "the last one of x"},
    };
    VaultIndex index;
    std::vector<std::string> names = tag_names_of(index);
    const std::filesystem::path root = "/vault";
    for (const TagStep& step : steps) {
        const std::filesystem::path path = root / step.note;
        const TagNamesBefore before = tag_names_before(index, note_tags(index, path));
        if (step.tags) {
            ASSERT_TRUE(set_note_tags(index, path, *step.tags)) << step.what;
            patch_tag_names(names, index, before, note_tags(index, path));
        } else {
            ASSERT_TRUE(remove_note_entry(index, path.native())) << step.what;
            patch_tag_names(names, index, before, {});
        }
        ASSERT_EQ(names, tag_names_of(index)) << step.what;
    }
}

TEST(TagNames, NamesInAnotherOrderStillLoseTheTagThatWent) {
    VaultIndex index;
    ASSERT_TRUE(set_note_tags(index, "/vault/a.md", {"beta", "Alpha"}));
    std::vector<std::string> names = {"beta", "Alpha"};  // not byte order
    const TagNamesBefore before = tag_names_before(index, note_tags(index, "/vault/a.md"));
    ASSERT_TRUE(set_note_tags(index, "/vault/a.md", {"beta"}));
    patch_tag_names(names, index, before, note_tags(index, "/vault/a.md"));
    EXPECT_EQ(names, std::vector<std::string>{"beta"});
}

// Batches of notes changed at once, each patched from the batch's tags before and after: few
// names moving (put in place) and many (merged in one pass).
TEST(TagNames, PatchedAfterManyNotesChangeAtOnceEqualsTheWholeList) {
    struct Batch {
        std::size_t notes;  // changed in each batch
        std::size_t pool;   // tags drawn from
        const char* what;
    };
    const Batch batches[] = {
        {1, 40, "one note at a time"},
        {3, 12, "a few notes over a few shared tags"},
        {60, 400, "many notes: more names move than are put in place"},
        {200, 30, "many notes over a few tags: spellings come and go"},
    };
    std::mt19937 random(127);
    const std::filesystem::path root = "/vault";
    for (const Batch& batch : batches) {
        // Spellings differ by case and some are nested, so keys are shared and names respelled.
        std::vector<std::string> pool;
        for (std::size_t i = 0; i < batch.pool; ++i) {
            std::string tag = (i % 7 == 0 ? "group" + std::to_string(i % 5) + "/tag" : std::string("tag")) +
                              std::to_string(i / 2);
            if (i % 2) tag[0] = 'T';
            pool.push_back(std::move(tag));
        }
        VaultIndex index;
        std::vector<std::string> names = tag_names_of(index);
        const std::size_t notes = batch.notes * 3;
        for (int round = 0; round < 12; ++round) {
            std::vector<std::string> paths;
            std::uniform_int_distribution<std::size_t> pick_note(0, notes - 1), pick_tag(0, pool.size() - 1),
                count(0, 4);
            for (std::size_t n = 0; n < batch.notes; ++n)
                paths.push_back((root / ("n" + std::to_string(pick_note(random)) + ".md")).native());
            const TagNamesBefore before = tag_names_before(index, tags_of_notes(index, paths));
            for (const std::string& path : paths) {
                const std::size_t tags = count(random);
                if (tags == 0 && find_entry(index, std::string_view(path))) {
                    ASSERT_TRUE(remove_note_entry(index, path));
                    continue;
                }
                std::vector<std::string> chosen;
                for (std::size_t t = 0; t < tags; ++t) chosen.push_back(pool[pick_tag(random)]);
                (void)set_note_tags(index, path, chosen);
            }
            patch_tag_names(names, index, before, tags_of_notes(index, paths));
            ASSERT_EQ(names, tag_names_of(index)) << batch.what << ", round " << round;
        }
    }
}

// The vault's files changed by another program, the scan that finds it landing in a frame.
void land_the_scan(App& app) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (app.scan_rx && std::chrono::steady_clock::now() < deadline) {
        take_scan_result(app, 0.0);
        if (app.scan_rx) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(app.scan_rx) << "the scan did not land";
}

// Written anew with a later time, so that a scan in the same second sees it changed.
void write_later(testing_app::TempVault& v, const std::string& name, const std::string& text) {
    const std::filesystem::path path = v.note(name, text);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
}

TEST(TagNames, AScanLandingLeavesTheNamesOfTheWholeIndex) {
    testing_app::TempVault v("tavrik-tag-names");
    v.note("a.md", "#Work #idea\n");
    v.note("b.md", "#work #home\n");
    v.note("c.md", "#project/alpha\n");
    rescan_vault(v.app, std::nullopt, std::nullopt, 0);
    ASSERT_EQ(v.app.tags, (std::vector<std::string>{"Work", "home", "idea", "project/alpha"}));
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a note's tags edited", [&] { write_later(v, "c.md", "#project/beta #Zeta and more\n"); }},
        {"the first spelling's note lets go", [&] { write_later(v, "a.md", "#idea only, now\n"); }},
        {"a note removed", [&] { std::filesystem::remove(v.root / "b.md"); }},
        {"a note added with a held tag respelled", [&] { write_later(v, "d.md", "#IDEA #new\n"); }},
        {"a note renamed", [&] { std::filesystem::rename(v.root / "c.md", v.root / "e.md"); }},
        {"several at once",
         [&] {
             std::filesystem::remove(v.root / "a.md");
             write_later(v, "d.md", "#Idea #new #more and a longer line\n");
             write_later(v, "f.md", "#zeta #z/nested\n");
         }},
        {"names another change left out of step",
         [&] {
             v.app.tags.push_back("zzz gone");
             write_later(v, "f.md", "#zeta #z/nested and more\n");
         }},
    };
    for (const Change& change : changes) {
        change.make();
        v.app.last_scan_at.reset();
        ASSERT_TRUE(spawn_vault_scan(v.app)) << change.what;
        land_the_scan(v.app);
        ASSERT_EQ(v.app.tags, tag_names_of(v.app.index)) << change.what;
    }
    EXPECT_EQ(v.app.tags, (std::vector<std::string>{"Zeta", "idea", "more", "new", "project/beta", "z/nested"}));
}

// A first scan builds the index on its worker, with the names; a note saved while it ran is
// taken over with its tags.
TEST(TagNames, AFirstScanBuiltOnItsWorkerTakesOverANoteSavedMeanwhile) {
    struct Case {
        const char* what;
        std::vector<std::string> saved_tags;  // of b.md, stored while the scan runs
    };
    const Case cases[] = {
        {"nothing saved meanwhile", {}},
        {"a saved note's new tag", {"fresh"}},
        {"a saved note drops the only holder's spelling", {"Solo", "shared"}},
    };
    for (const Case& c : cases) {
        testing_app::TempVault v("tavrik-tag-names-first");
        v.note("a.md", "#shared #Other\n");
        v.note("b.md", "#solo #shared\n");
        v.app.tree = read_vault_tree(*v.app.fs);
        ASSERT_TRUE(spawn_vault_scan(v.app)) << c.what;
        if (!c.saved_tags.empty()) {
            ASSERT_TRUE(set_note_tags(v.app.index, v.root / "b.md", c.saved_tags)) << c.what;
        }
        land_the_scan(v.app);
        EXPECT_FALSE(v.app.index.entries.empty()) << c.what;
        EXPECT_EQ(v.app.tags, tag_names_of(v.app.index)) << c.what;
    }
}

}  // namespace
}  // namespace tavrik
