#include "ui/kit/widgets/media_row.h"
#include "ui/kit/widgets/note_link_card.h"
#include "ui/kit/widgets/swatch_strip.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

using CardsTest = KitTest;

TEST_F(CardsTest, NoteCardHeightsAndClicks) {
    const Id id = make_id("backlinks");
    auto make = [&](bool clickable) {
        NoteCard c{.title = "Project plan", .kit = kit, .id = id, .lines_clickable = clickable};
        c.icon = kit_icons::bell;
        c.action_icon = kit_icons::plus;
        c.action_label = "Link it";
        c.lines.push_back({{TextSpan{.text = "first mention", .color = theme.text}}, theme.accent});
        c.lines.push_back({{TextSpan{.text = "second mention", .color = theme.text}}, theme.accent});
        return c;
    };
    NoteCardResponse r;
    float title_h = 0, line_h = 0;
    auto draw = [&] {
        r = note_link_row(make(true));
        title_h = height_of(face_text(kit, "Project plan", 13.5f, 600, theme.heading, 1000));
        TextSpan s{.text = "first mention", .color = theme.text};
        line_h = height_of(text_galley(kit, std::span<const TextSpan>(&s, 1), 3, 12.5f, 800 - 54));
    };
    frame(draw);
    frame(draw);
    const AccessNode* card = node(id);
    ASSERT_NE(card, nullptr);
    EXPECT_NEAR(card->rect.max_y - card->rect.min_y, title_h + 2 * line_h + 10 + 13 + 18, 0.5);

    const float line0_y = 10 + title_h + 1 + 7 + line_h / 2;
    click({300, line0_y}, draw);
    EXPECT_EQ(r.line, 0u);
    EXPECT_FALSE(r.clicked);
    click({300, 6}, draw);
    EXPECT_TRUE(r.clicked);
    EXPECT_FALSE(r.line);
    const float line1_top = 10 + title_h + 1 + 7 + line_h + 10;
    h.pointer_move({300, line1_top + 2});
    frame(draw);
    frame(draw);
    const Id act1 = id_with(id_with(id, "act"), std::uint64_t{1});
    ASSERT_NE(node(act1), nullptr);
    EXPECT_EQ(node(id_with(id_with(id, "act"), std::uint64_t{0})), nullptr);
    const ImVec2 on_act{(node(act1)->rect.min_x + node(act1)->rect.max_x) / 2,
                        (node(act1)->rect.min_y + node(act1)->rect.max_y) / 2};
    click(on_act, draw);
    EXPECT_EQ(r.action, 1u);
    EXPECT_FALSE(r.line);
    EXPECT_FALSE(r.clicked);
}

TEST_F(CardsTest, SwatchStripWidthAndPicks) {
    std::vector<Swatch> swatches;
    swatches.push_back({.kind = SwatchKind::NoColor, .label = "No color"});
    for (int i = 0; i < 6; ++i)
        swatches.push_back({.kind = SwatchKind::Color, .color = theme.accent, .label = "c", .selected = i == 2});
    for (int i = 0; i < 3; ++i)
        swatches.push_back({.kind = SwatchKind::LineStyle,
                            .line = {.start_arrow = true, .end_arrow = true, .shape = LineShape::Straight},
                            .label = "line"});
    std::pair<Response, std::optional<std::size_t>> r;
    Id row = 0;
    auto draw = [&] {
        r = swatch_strip(kit, "Color", swatches, 10, 60);
        row = region_id("Color");
    };
    frame(draw);
    const AccessNode* last = node(id_with(row, std::uint64_t{9}));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->rect.max_x - (10 + 60 + 12), 7 * 26 + 3 * 44 + 9 * 4);
    const AccessNode* third = node(id_with(row, std::uint64_t{3}));
    click({(third->rect.min_x + third->rect.max_x) / 2, 17}, draw);
    EXPECT_EQ(r.second, 3u);  // the selected one still reports
}

TEST_F(CardsTest, PdfBarHits) {
    PdfPageBarView v{.show_pager = true, .page_count = 5, .bar = ImRect(0, 0, 400, 40), .page = 0};
    EXPECT_EQ(pdf_page_bar_hit(v, {18, 20}), -1);  // first page: previous is dimmed
    EXPECT_EQ(pdf_page_bar_hit(v, {44, 20}), 1);
    EXPECT_EQ(pdf_page_bar_hit(v, {394, 20}), 2);  // the Open button's right edge
    EXPECT_EQ(pdf_page_bar_hit(v, {395, 20}), -1);
    v.page = 4;
    EXPECT_EQ(pdf_page_bar_hit(v, {18, 20}), 0);
    EXPECT_EQ(pdf_page_bar_hit(v, {44, 20}), -1);
    v.page_count = 1;
    v.page = 0;
    EXPECT_EQ(pdf_page_bar_hit(v, {18, 20}), -1);
    frame([&] { pdf_page_bar(v, region_painter(), kit, {}); });
    bool label = false;
    for (const auto& p : h.painted_text()) label |= p.text == "Page 1 of 1";
    EXPECT_TRUE(label);
}

TEST_F(CardsTest, ActionRowButton) {
    bool clicked = false;
    const ImRect rect(0, 0, 400, 60);
    auto draw = [&] {
        clicked = action_row(kit, rect, make_id("video"), kit_icons::film, "clip.mp4", "Video",
                             RowButton{kit_icons::play, std::string(200, 'P')});
    };
    frame(draw);
    const AccessNode* b = node(id_with(make_id("video"), "action"));
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->rect.max_x - b->rect.min_x, 0.55f * 400, 0.01);
    click({(b->rect.min_x + b->rect.max_x) / 2, 30}, draw);
    EXPECT_TRUE(clicked);
    bool never = true;
    frame([&] { never = !action_row(kit, rect, make_id("v2"), kit_icons::film, "a", "b", std::nullopt); });
    EXPECT_TRUE(never);
}

}  // namespace
}  // namespace tavrik
