#include "ui/kit/widgets/placed_panels.h"

#include "ui/kit/widgets/lanes_frame.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class PlacedPanelsTest : public KitTest {
protected:
    bool painted(std::string_view text) {
        for (const auto& p : h.painted_text())
            if (p.text == text) return true;
        return false;
    }
};

TEST_F(PlacedPanelsTest, ScrollBarOnlyWhenContentIsTaller) {
    const Id id = make_id("links-scroll");
    int rows = 3;
    ImGuiWindow* child = nullptr;
    auto draw = [&] {
        scroll_panel(ImRect(100, 50, 400, 350), id, 2, [&] {
            child = ImGui::GetCurrentWindow();
            for (int i = 0; i < rows; ++i) menu_row({.kit = kit, .label = "row " + std::to_string(i)});
        });
    };
    frame(draw);
    frame(draw);
    EXPECT_FALSE(child->ScrollbarY);
    EXPECT_EQ(child->Pos.x, 116.0f);
    EXPECT_EQ(child->Size.x, 268.0f);
    rows = 40;
    frame(draw);
    frame(draw);
    EXPECT_TRUE(child->ScrollbarY);
}

TEST_F(PlacedPanelsTest, PanelRegionDoesNotMoveTheParent) {
    float before = 0, after = 0, inner_w = 0;
    frame([&] {
        before = ImGui::GetCursorScreenPos().y;
        panel_ui(ImRect(50, 100, 250, 300), ImRect(50, 100, 250, 300), 3, [&] {
            inner_w = available_width();
            menu_row({.kit = kit, .label = "inside"});
        });
        after = ImGui::GetCursorScreenPos().y;
    });
    EXPECT_EQ(before, after);
    EXPECT_EQ(inner_w, 200.0f);
}

TEST_F(PlacedPanelsTest, ModalBackdropClicks) {
    bool clicked = false;
    Frame look = card_frame(theme, 2, theme.bg, 14, 16);
    auto draw = [&] { clicked = modal_window(kit, "settings", look, ImVec2(300, 200), [] {}); };
    frame(draw);
    click({20, 20}, draw);
    EXPECT_TRUE(clicked);
}

TEST_F(PlacedPanelsTest, LanesFrameHandsSizesToTheBoard) {
    float lane = 0, board = 0;
    frame([&] {
        lanes_frame(kit, make_id("lanes"), 5, [&](const KitContext&, Id, float l, float b) {
            lane = l;
            board = b;
        });
    });
    EXPECT_EQ(lane, 272.0f);
    EXPECT_EQ(board, 1416.0f);
    std::vector<std::pair<ByteRange, Color32>> pieces = {{{0, 3}, theme.syntax_keyword}, {{3, 9}, theme.text}};
    auto sections = studio_sample_sections(pieces);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[1].byte_start, 3u);
    EXPECT_EQ(sections[0].format.size, 11.5f);
    EXPECT_EQ(sections[0].format.color, theme.syntax_keyword);
    EXPECT_EQ(sections[0].format.family, std::string(family_monospace));
}

}  // namespace
}  // namespace tavrik
