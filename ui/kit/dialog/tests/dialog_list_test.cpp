#include "ui/kit/dialog/dialog_list.h"

#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

class DialogListTest : public ::testing::Test {
protected:
    DialogListTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    // One frame of the list in a 400-wide column at (100, 100).
    DialogListDrawn frame(float room, float list_height, float kept, const std::function<void()>* body = nullptr) {
        DialogListDrawn out;
        h.frame([&] {
            ImGui::SetNextWindowPos({100, 100});
            ImGui::SetNextWindowSize({400, 1500});
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            ImGui::Begin("##list", nullptr, ImGuiWindowFlags_NoDecoration);
            out = dialog_list(kit, DialogListFrame{.id = "Remove files?",
                                                   .rows = rows,
                                                   .heading = heading,
                                                   .body = body,
                                                   .room = room,
                                                   .list_height = list_height,
                                                   .width = 400.0f,
                                                   .kept_height = kept,
                                                   .memory_id = make_id("kept")});
            ImGui::End();
            ImGui::PopStyleVar(2);
        });
        return out;
    }
    bool repaint_asked() const { return h.last_output().repaint_after.has_value(); }

    Harness h{{.screen_size = {1000, 1700}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    std::vector<DialogItem> rows;
    std::optional<std::string_view> heading;
};

TEST_F(DialogListTest, WithoutRowsOnlyTheBodyAfterFourteenPoints) {
    heading = "FILES";
    float body_top = 0.0f;
    const std::function<void()> body = [&] {
        body_top = ImGui::GetCursorScreenPos().y;
        allocate_rect(100.0f, 50.0f);
    };
    const DialogListDrawn drawn = frame(1000.0f, 0.0f, 0.0f, &body);
    EXPECT_FALSE(h.painted_rect("FILES")) << "no heading without rows";
    EXPECT_FLOAT_EQ(body_top, 100.0f + 14.0f);
    EXPECT_FLOAT_EQ(drawn.height, 64.0f);
    EXPECT_FLOAT_EQ(drawn.rows_height, 0.0f);
}

TEST_F(DialogListTest, AListThatFitsIsDrawnInPlaceATallOneScrolls) {
    for (int i = 0; i < 30; ++i)
        rows.push_back({"file " + std::to_string(i), i == 3 ? "in use" : "", i == 3 ? std::uint8_t{3} : std::uint8_t{0}});
    heading = "FILES";
    const DialogListDrawn natural = frame(10000.0f, 0.0f, 0.0f);
    EXPECT_TRUE(h.painted_rect("FILES"));
    EXPECT_TRUE(h.painted_rect("file 29"));
    EXPECT_TRUE(h.painted_rect("in use"));
    EXPECT_GT(natural.list_height, 30 * 40.0f);
    EXPECT_FLOAT_EQ(natural.height, natural.rows_height);

    const DialogListDrawn scrolled = frame(200.0f, natural.list_height, natural.height);
    EXPECT_TRUE(h.painted_rect("file 0"));
    EXPECT_FALSE(h.painted_rect("file 29"));
    EXPECT_NEAR(scrolled.rows_height, natural.rows_height - natural.list_height + 200.0f, 0.01f)
        << "the list takes the room and the rest stays put";
    EXPECT_FLOAT_EQ(scrolled.list_height, natural.list_height);
}

TEST_F(DialogListTest, OnlyAChangeOfMoreThanHalfAPointAsksForARepaint) {
    rows.push_back({"one", "", 0});
    const DialogListDrawn first = frame(1000.0f, 0.0f, 0.0f);
    EXPECT_TRUE(repaint_asked());
    EXPECT_EQ(*h.gui().memory().get<float>(make_id("kept")), first.height);
    frame(1000.0f, first.list_height, first.height + 0.5f);
    EXPECT_FALSE(repaint_asked());
    frame(1000.0f, first.list_height, first.height + 0.6f);
    EXPECT_TRUE(repaint_asked());
}

}  // namespace
}  // namespace tavrik
