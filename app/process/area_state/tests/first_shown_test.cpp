// Fields take the focus on their first showing only; the markers live in temporary memory.
#include "app/process/area_state/first_shown.h"

#include <gtest/gtest.h>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

// The marker under the key ("shown", index), for a form that tells its fields apart by index.
Id indexed(std::uint8_t index) { return id_with(make_id("shown"), std::uint64_t{index}); }
bool shown_at_index(GuiContext& gui, std::uint8_t index) { return gui.memory().get<bool>(indexed(index)) == nullptr; }
void mark_shown_at_index(GuiContext& gui, std::uint8_t index) { gui.memory().insert<bool>(indexed(index), true); }

TEST(FirstShown, MarkersAreReadByTypeAndForgotten) {
    Harness h;
    GuiContext& g = h.gui();
    const Id field = make_id("unlock-passphrase");
    EXPECT_TRUE(secret_shown(g, field));
    EXPECT_TRUE(secret_shown(g, field));  // asking does not store
    g.memory().insert<int>(id_with(field, "shown"), 1);  // another type: still the first showing
    EXPECT_TRUE(secret_shown(g, field));
    mark_shown(g, field);
    EXPECT_FALSE(secret_shown(g, field));

    EXPECT_TRUE(shown_at_index(g, 3));
    mark_shown_at_index(g, 3);
    EXPECT_FALSE(shown_at_index(g, 3));
    EXPECT_TRUE(shown_at_index(g, 4));

    const Id rewrite = make_id("rewrite");
    mark_shown(g, rewrite);
    EXPECT_FALSE(secret_shown(g, rewrite));
    forget_rewrite_shown(g);
    EXPECT_TRUE(secret_shown(g, rewrite));
}

TEST(FirstShown, ADrawingTakesTheKeys) {
    Harness h;
    bool focused = false;
    h.frame([&] {
        focus_drawing(h.gui(), 42);
        focused = h.gui().has_focus(id_with(make_id("drawing"), std::uint64_t{42}));
    });
    EXPECT_TRUE(focused);
}

}  // namespace
}  // namespace tavrik
