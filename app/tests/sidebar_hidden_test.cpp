// Items hidden from the sidebar leave its tree, and show again, faded, while hidden items are
// shown.

#include <gtest/gtest.h>

#include "app/commands/vault_choice/vault_folders.h"
#include "app/tests/app_fixture.h"

namespace tavrik {
namespace {

TEST_F(AppFixture, AHiddenItemLeavesTheTreeUntilHiddenItemsAreShown) {
    build();
    settle();
    run_frame();
    ASSERT_TRUE(h.painted_rect("Projects")) << "the folder's row is in the tree before it is hidden";

    ASSERT_TRUE(set_hidden(*app, vault / "Projects", true));
    run_frame();
    EXPECT_FALSE(h.painted_rect("Projects")) << "a hidden folder stayed in the tree";
    EXPECT_TRUE(h.painted_rect("Welcome"));

    app->settings.show_hidden = true;
    run_frame();
    EXPECT_TRUE(h.painted_rect("Projects")) << "shown hidden items leave the folder out";

    app->settings.show_hidden = false;
    ASSERT_TRUE(set_hidden(*app, vault / "Projects", false));
    run_frame();
    EXPECT_TRUE(h.painted_rect("Projects")) << "shown again, the folder is back in the tree";
}

}  // namespace
}  // namespace tavrik
