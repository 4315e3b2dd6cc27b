#include "ui/kit/widgets/chips_field.h"

#include "ui/kit/widgets/key_caps.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

using ChipsTest = KitTest;

TEST_F(ChipsTest, WidthsWithPadsLimitAndDetail) {
    Chip plain{.label = "x"};
    EXPECT_EQ(chip_width(plain, 50, 0, 100), 70.0f);
    Chip full{.icon = kit_icons::bell, .label = "x", .detail = "12", .removable = true};
    EXPECT_EQ(chip_width(full, 50, 200, 100), 26 + 50 + 65 + 26);  // the detail caps at 60
    EXPECT_EQ(chip_width(plain, 500, 0, 100), 120.0f);             // the label cuts at the limit
}

TEST_F(ChipsTest, EmptyListAllocatesNothing) {
    float y = -1;
    ChipsResponse r;
    frame([&] {
        r = chips_field(kit, make_id("tags"), {}, 0);
        y = ImGui::GetCursorScreenPos().y;
    });
    EXPECT_EQ(y, 0.0f);
    EXPECT_FALSE(r.clicked || r.removed || r.menu);
}

TEST_F(ChipsTest, ClicksRemovesAndMenus) {
    std::vector<Chip> chips = {{.label = "#project"},
                               {.label = "status", .plain = true, .removable = true},
                               {.label = "due", .plain = true}};
    const Id id = make_id("chips");
    ChipsResponse r;
    auto draw = [&] { r = chips_field(kit, id, chips, 0); };
    frame(draw);
    auto centre = [&](std::size_t i) {
        const AccessNode* n = node(id_with(id, static_cast<std::uint64_t>(i)));
        return ImVec2((n->rect.min_x + n->rect.max_x) / 2, (n->rect.min_y + n->rect.max_y) / 2);
    };
    const ImVec2 first = centre(0), second = centre(1), third = centre(2);
    EXPECT_EQ(first.y, 14.0f);  // chips 24 tall, 2 below the band's top

    click(first, draw);
    EXPECT_EQ(r.clicked, 0u);
    click({second.x - 10, second.y}, draw);  // the body of a removable chip reports nothing
    EXPECT_FALSE(r.clicked);
    EXPECT_FALSE(r.removed);
    const AccessNode* chip1 = node(id_with(id, std::uint64_t{1}));
    click({chip1->rect.max_x - 12, second.y}, draw);  // its remove button
    EXPECT_EQ(r.removed, 1u);
    EXPECT_FALSE(r.clicked);

    h.pointer_move(third);
    h.pointer_press(third, PointerButton::Secondary);
    frame(draw);
    h.pointer_release(third, PointerButton::Secondary);
    frame(draw);
    ASSERT_TRUE(r.menu);
    EXPECT_EQ(r.menu->index, 2u);
    EXPECT_NEAR(r.menu->pos.x, third.x, 1.0);  // the pointer position, as the toolkit rounds it
}

TEST_F(ChipsTest, RowsWrapAtTheWidth) {
    std::vector<Chip> chips(12, Chip{.label = "a fairly long tag"});
    float y = 0;
    frame([&] {
        chips_field(kit, make_id("many"), chips, 14);
        y = ImGui::GetCursorScreenPos().y;
    });
    const float w = 10 + text_width(kit, "a fairly long tag", 12.5f, 500) + 10;
    const int per_row = static_cast<int>((800 - 28 + 6) / (w + 6));
    const int rows = (12 + per_row - 1) / per_row;
    EXPECT_EQ(y, 28.0f * static_cast<float>(rows));
}

// A flow of thousands of chips kept in a layout: each frame measures a share of them, the
// height meanwhile reckoned, and only the rows in view are drawn; once all are measured the
// flow stands as a flow measured at once does, and its last rows draw when scrolled to.
TEST_F(ChipsTest, ALongFlowIsMeasuredOverFramesAndDrawsOnlyTheRowsInView) {
    std::vector<Chip> chips;
    for (int i = 0; i < 5000; ++i) chips.push_back({.label = "#tag " + std::to_string(i), .detail = std::to_string(i % 17)});
    const Id id = make_id("flow");
    ChipsLayout layout;
    float top = 0.0f, y = 0.0f;
    auto draw = [&] {
        ImGui::SetCursorScreenPos(ImVec2(0.0f, top));
        chips_field(kit, id, chips, 0.0f, layout);
        y = ImGui::GetCursorScreenPos().y - top;
    };
    frame(draw);
    EXPECT_EQ(layout.widths.size(), kChipsMeasuredPerFrame);
    EXPECT_GT(y, 28.0f * static_cast<float>(layout.row_starts.size()));  // the rest reckoned
    EXPECT_TRUE(node(id_with(id, std::uint64_t{0})));
    EXPECT_FALSE(node(id_with(id, std::uint64_t{1400})));  // measured, out of view
    for (int i = 0; i < 4; ++i) frame(draw);
    ASSERT_EQ(layout.widths.size(), chips.size());
    float whole = 0.0f;
    frame([&] {
        chips_field(kit, make_id("at once"), chips, 0.0f);
        whole = ImGui::GetCursorScreenPos().y;
    });
    EXPECT_EQ(y, whole);
    EXPECT_EQ(y, 28.0f * static_cast<float>(layout.row_starts.size()));
    top = 300.0f - y;
    frame(draw);
    EXPECT_TRUE(node(id_with(id, std::uint64_t{4999})));
    EXPECT_FALSE(node(id_with(id, std::uint64_t{0})));
}

TEST_F(ChipsTest, KeyCapsWidthsAndTarget) {
    Response r;
    frame([&] { r = keycap_chord(kit, make_id("chord"), "Ctrl+PageDown", false, false, 500, 50); });
    EXPECT_EQ(*node(make_id("chord"))->label, "Ctrl+PageDown");
    frame([&] { r = keycap_chord(kit, make_id("chord"), "", false, false, 500, 50); });
    EXPECT_EQ(r.rect.GetWidth(), 6.0f);
    EXPECT_EQ(r.rect.GetHeight(), 32.0f);
    frame([&] { r = keycap_chord(kit, make_id("chord"), "K", false, true, 500, 50); });
    EXPECT_EQ(r.rect.GetWidth(), 26.0f + 6.0f);
    bool painted = false;
    frame([&] {
        keycap_chord(kit, make_id("chord2"), "Ctrl+PageDown", false, false, 500, 50);
        for (const auto& p : h.gui().painted_text()) painted |= p.text == "PgDn";
    });
    EXPECT_TRUE(painted);
}

}  // namespace
}  // namespace tavrik
