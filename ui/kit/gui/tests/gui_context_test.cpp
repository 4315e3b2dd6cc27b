#include <gtest/gtest.h>

#include "ui/kit/gui/tests/shift_held.h"

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

TEST(ConsumeKey, TakesOnePressWithExactlyTheModifiersAndLeavesTheRest) {
    Harness h;
    h.key(Key::ArrowUp);
    h.key(Key::ArrowUp, Modifiers::ctrl_only());
    h.type("u");
    h.key(Key::ArrowUp);
    h.frame([&] {
        GuiContext& g = gui();
        EXPECT_FALSE(g.consume_key(Key::ArrowDown));
        EXPECT_FALSE(g.consume_key(Key::ArrowUp, test_keys::shift_only()));
        EXPECT_TRUE(g.consume_key(Key::ArrowUp));
        ASSERT_EQ(g.events().size(), 3u);
        EXPECT_TRUE(g.events()[0].is_key_press(Key::ArrowUp));
        EXPECT_EQ(g.events()[0].modifiers, Modifiers::ctrl_only());
        EXPECT_EQ(g.events()[1].kind, InputEvent::Kind::Text);
        EXPECT_TRUE(g.consume_key(Key::ArrowUp));  // the second plain press
        EXPECT_FALSE(g.consume_key(Key::ArrowUp));
        EXPECT_TRUE(g.consume_key(Key::ArrowUp, Modifiers::ctrl_only()));
        ASSERT_EQ(g.events().size(), 1u);
        EXPECT_EQ(g.events()[0].kind, InputEvent::Kind::Text);
    });
    // Releases are not presses and a new pass starts from its own events.
    h.frame([&] { EXPECT_FALSE(gui().consume_key(Key::ArrowUp)); });
}

}  // namespace
}  // namespace tavrik
