#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/panels/outline_panel.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

class OutlinePanelTest : public ::testing::Test {
protected:
    OutlinePanelTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    std::optional<std::size_t> frame() {
        std::optional<std::size_t> result;
        h.frame([&] { outline_panel(kit, headings, current, result); });
        return result;
    }
    std::optional<std::size_t> click(ImVec2 at) {
        std::optional<std::size_t> out;
        h.pointer_move(at);
        frame();
        h.pointer_press(at);
        if (auto r = frame()) out = r;
        h.pointer_release(at);
        if (auto r = frame()) out = r;
        return out;
    }
    Harness h;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    std::vector<OutlineHeading> headings;
    std::optional<std::size_t> current;
};

TEST_F(OutlinePanelTest, NoHeadingsShowTheCountAndHint) {
    frame();
    EXPECT_TRUE(h.painted_rect("HEADINGS  \u00b7  0"));
    EXPECT_TRUE(h.painted_rect("No headings yet. Start a line with # and it shows up here."));
}

TEST_F(OutlinePanelTest, DepthIsCountedFromTheShallowestHeading) {
    headings = {{"Two", 0, 2}, {"Three", 4, 3}, {"Five", 9, 5}, {"", 12, 2}};
    frame();
    EXPECT_TRUE(h.painted_rect("HEADINGS  \u00b7  4"));
    const auto two = h.painted_rect("Two"), three = h.painted_rect("Three"), five = h.painted_rect("Five");
    ASSERT_TRUE(two && three && five);
    EXPECT_NEAR(two->Min.x, 10.0f, 1.0f);
    EXPECT_NEAR(three->Min.x, 24.0f, 1.0f);
    EXPECT_NEAR(five->Min.x, 52.0f, 1.0f);
    EXPECT_TRUE(h.painted_rect("Untitled heading"));
}

TEST_F(OutlinePanelTest, SameLevelHeadingsSitAtDepthZeroInTheLargestSize) {
    headings = {{"One", 1, 3}, {"Other", 5, 3}};
    frame();
    const auto one = h.painted_rect("One");
    ASSERT_TRUE(one);
    EXPECT_NEAR(one->Min.x, 10.0f, 1.0f);
    EXPECT_NEAR(h.painted_rect("Other")->Min.x, 10.0f, 1.0f);
}

TEST_F(OutlinePanelTest, ClickHandsBackTheHeadingsLine) {
    headings = {{"Intro", 0, 1}, {"Body", 7, 2}};
    current = 1;
    frame();
    EXPECT_EQ(click(h.painted_rect("Body")->GetCenter()), std::optional<std::size_t>(7));
    EXPECT_EQ(click(h.painted_rect("Intro")->GetCenter()), std::optional<std::size_t>(0));
}

}  // namespace
}  // namespace tavrik
