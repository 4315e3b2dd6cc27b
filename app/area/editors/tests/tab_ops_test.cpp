// Making a note tab current keeps the recent notes and opens its folders in the file tree;
// pictures from the tree open large.
#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

TEST(TabOps, RecentNotesKeepTheTwelveNewestInsideTheVault) {
    testing_app::TempVault v("tavrik-recent");
    for (int i = 0; i < 13; ++i) open_document(v.app, v.note("n" + std::to_string(i) + ".md", "x"), true, {}, 0);
    ASSERT_EQ(v.app.recent_notes.size(), kRecentNotesKept);
    EXPECT_EQ(v.app.recent_notes.front(), v.root / "n12.md");
    EXPECT_EQ(v.app.recent_notes.back(), v.root / "n1.md");

    // The current note again: first, once.
    switch_note_tab(v.app, 5, 0);
    switch_note_tab(v.app, 5, 0);
    EXPECT_EQ(v.app.recent_notes.front(), v.root / "n5.md");
    EXPECT_EQ(std::count(v.app.recent_notes.begin(), v.app.recent_notes.end(), v.root / "n5.md"), 1);
    EXPECT_EQ(v.app.recent_notes.size(), kRecentNotesKept);

    // A note from outside the vault is not a recent note of it.
    const auto outside = testing_app::make_temp_dir("tavrik-recent-outside");
    testing_app::write_file(outside / "o.md", "o");
    open_document(v.app, outside / "o.md", true, {}, 0);
    EXPECT_EQ(v.app.recent_notes.front(), v.root / "n5.md");
    std::filesystem::remove_all(outside);

    switch_note_tab(v.app, 99, 0);  // past the open notes: nothing
    EXPECT_EQ(v.app.recent_notes.front(), v.root / "n5.md");
}

TEST(TabOps, TheFoldersAboveTheNoteOpenInTheTree) {
    testing_app::TempVault v("tavrik-reveal");
    v.app.sidebar_collapsed = {"Work", "Work/2024", "Work/2024/Q1", "Other"};
    open_document(v.app, v.note("Work/2024/Q1/plan.md", "p"), true, {}, 0);
    EXPECT_EQ(v.app.sidebar_collapsed, std::set<std::string>{"Other"});
}

TEST(TabOps, PicturesOpenInTheLightbox) {
    testing_app::TempVault v("tavrik-picture");
    const auto picture = v.note("Pics/Cat.PNG", "not really a picture");
    open_vault_file(v.app, picture, 0);
    ASSERT_TRUE(v.app.lightbox);
    EXPECT_EQ(v.app.lightbox->sources, std::vector<std::string>{picture.generic_string()});
    EXPECT_FALSE(v.app.lightbox->drawn_block);
    EXPECT_TRUE(v.app.notes.empty());
}

}  // namespace
}  // namespace tavrik
