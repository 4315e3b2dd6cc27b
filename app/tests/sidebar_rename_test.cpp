// Renaming the open note from the sidebar's tree keeps its text on the page.

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/tests/app_fixture.h"
#include "app/vaults/tree/tree_rename.h"

namespace tavrik {
namespace {

// The pointer rests on the tree, as after pressing Enter in the row's name field: the frames
// that follow, with no input, paint the note's lines under its new name.
TEST_F(AppFixture, TheOpenNoteRenamedFromTheTreeStaysPaintedWithoutInput) {
    build();
    settle();
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 1.0);
    h.pointer_move(ImVec2(60.0f, 155.0f));
    run_frame();
    ASSERT_TRUE(h.painted_rect("Hello #start"));

    sidebar_item_action(*app, vault / "Welcome.md", "Greeting", h.time());
    ASSERT_TRUE(std::filesystem::exists(vault / "Greeting.md"));
    for (int i = 0; i < 30; ++i) {
        run_frame();
        ASSERT_EQ(app->notes.size(), 1u);
        EXPECT_EQ(app->notes[0].title, "Greeting");
        EXPECT_TRUE(h.painted_rect("# Welcome")) << "frame " << i;
        EXPECT_TRUE(h.painted_rect("Hello #start")) << "frame " << i;
        h.advance(0.1);
    }
    // The rescan the rename started lands; the page stays.
    settle();
    run_frame();
    EXPECT_TRUE(h.painted_rect("Hello #start"));
}

}  // namespace
}  // namespace tavrik
