#include <gtest/gtest.h>

#include <algorithm>

#include "ui/fonts/font_face.h"
#include "ui/harness/harness.h"
#include "ui/panels/outline_panel.h"
#include "ui/theme/theme.h"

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
    // Vertical one-point lines painted in the frame: the depth guides, by x.
    std::vector<float> guide_xs(const ImRect& row) {
        std::vector<float> xs;
        const ImDrawData& dd = h.draw_data().data;
        for (int l = 0; l < dd.CmdListsCount; ++l) {
            const ImDrawList* list = dd.CmdLists[l];
            for (int v = 0; v + 3 < list->VtxBuffer.Size; v += 4) {
                const ImVec2 a = list->VtxBuffer[v].pos, c = list->VtxBuffer[v + 2].pos;
                const float w = std::abs(c.x - a.x), hgt = std::abs(c.y - a.y);
                if (w > 0.5f && w < 1.5f && hgt > 20.0f && a.y < row.Max.y && c.y > row.Min.y)
                    xs.push_back(std::round((a.x + c.x) / 2));
            }
        }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        return xs;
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
    // The level-five row has three guides, at 8, 22 and 36.
    const ImRect row(0, five->GetCenter().y - 2, 800, five->GetCenter().y + 2);
    EXPECT_EQ(guide_xs(row), (std::vector<float>{8, 22, 36}));
}

TEST_F(OutlinePanelTest, SameLevelHeadingsSitAtDepthZeroInTheLargestSize) {
    headings = {{"One", 1, 3}, {"Other", 5, 3}};
    frame();
    const auto one = h.painted_rect("One");
    ASSERT_TRUE(one);
    EXPECT_NEAR(one->Min.x, 10.0f, 1.0f);
    const ImRect row(0, one->GetCenter().y - 2, 800, one->GetCenter().y + 2);
    EXPECT_TRUE(guide_xs(row).empty());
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
