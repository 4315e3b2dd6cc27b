// The file tree shows what the commands ask it to: a note put back from Recently deleted, or
// one shown from the Show in sidebar command, with the folders above it opened.

#include <gtest/gtest.h>

#include "app/panels/tree_reveal.h"
#include "app/commands/runner/picker_choice.h"
#include "app/frame/regions/regions_state.h"
#include "app/notes/documents/trash_ops.h"
#include "app/tests/app_fixture.h"

namespace tavrik {
namespace {

struct TreeRevealFixture : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        testing_app::write_file(vault / "Projects" / "Alpha.md", "alpha body\n");
        build();
        settle();
        run_frame();
    }
    // A row of the file tree with this label was painted in the last frame.
    bool row_shown(std::string_view label) const {
        for (const PaintedText& t : h.painted_text())
            if (t.text == label && t.rect.Max.x < app->sidebar_width) return true;
        return false;
    }
    SidebarState& sidebar() { return regions_state(*app).sidebar; }
};

TEST_F(TreeRevealFixture, APutBackNoteIsShownInItsFolder) {
    ASSERT_TRUE(row_shown("Projects"));
    ASSERT_FALSE(row_shown("Alpha")) << "the Projects folder started open";
    TrashOutcome out = delete_to_trash(*app, vault / "Projects" / "Alpha.md", false, 1.0);
    ASSERT_EQ(out.kind, TrashOutcome::Kind::Trashed);
    // Another program makes a note of the same name meanwhile.
    testing_app::write_file(vault / "Projects" / "Alpha.md", "made elsewhere\n");
    settle();

    // Chosen in the "Recently deleted" picker.
    take_picker_choice(*app, "deleted", out.trash_name, 2.0);
    EXPECT_EQ(app->status.text, "Put back \u201cAlpha (restored).md\u201d");
    run_frame();
    run_frame();
    EXPECT_TRUE(sidebar().open_folders.contains((vault / "Projects").string()));
    EXPECT_TRUE(row_shown("Alpha (restored)"));
    EXPECT_TRUE(row_shown("Alpha"));
    EXPECT_FALSE(sidebar().reveal_target) << "the row was never drawn to be scrolled to";
}

TEST_F(TreeRevealFixture, ShowInSidebarOpensTheFoldersAbove) {
    ASSERT_FALSE(row_shown("Alpha"));
    reveal_in_tree(*app, vault / "Projects" / "Alpha.md");
    run_frame();
    run_frame();
    EXPECT_TRUE(row_shown("Alpha"));
    EXPECT_FALSE(sidebar().reveal_target);
}

}  // namespace
}  // namespace tavrik
