#include "ui/kit/widgets/list_rows.h"

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/placed_panels.h"
#include "ui/kit/gui/tests/shift_held.h"
#include "ui/kit/widgets/tests/kit_fixture.h"
#include "ui/kit/widgets/tests/spare_widgets.h"

namespace tavrik {
namespace {

using ListRowsTest = KitTest;

TEST_F(ListRowsTest, MenuRowHeightsAndClicks) {
    std::pair<Response, bool> a, b;
    float y = 0;
    auto draw = [&] {
        a = menu_row({.kit = kit, .label = "Open", .subline = "Notes/Today.md"});
        b = menu_row({.kit = kit, .label = "Close"});
        y = ImGui::GetCursorScreenPos().y;
    };
    frame(draw);
    EXPECT_EQ(a.first.rect.GetHeight(), 44.0f);
    EXPECT_EQ(y, 74.0f);
    const PaintedText* sub = nullptr;
    for (const auto& p : h.painted_text())
        if (p.text == "Notes/Today.md") sub = &p;
    ASSERT_NE(sub, nullptr);
    EXPECT_NEAR(sub->rect.GetCenter().y, 22 + 9, 0.5);
    EXPECT_EQ(*node(a.first.id)->description, "Notes/Today.md");
    auto out = click({100, 60}, draw);
    EXPECT_TRUE(b.first.clicked);
    EXPECT_FALSE(a.first.clicked);
    EXPECT_EQ(out.cursor, CursorIcon::PointingHand);
}

TEST_F(ListRowsTest, DisabledRowNeitherLightsNorReports) {
    std::pair<Response, bool> r;
    auto draw = [&] { r = menu_row({.kit = kit, .label = "Unavailable", .disabled = true}); };
    auto out = click({100, 15}, draw);
    EXPECT_FALSE(r.first.clicked);
    EXPECT_EQ(out.cursor, CursorIcon::Default);
    EXPECT_EQ(node(r.first.id), nullptr);
}

TEST_F(ListRowsTest, LooksByState) {
    ListRow selected{.kit = kit, .label = "x", .selected = true};
    EXPECT_EQ(list_row_look(selected, false).fill, theme.hover.scaled(0.55f));
    EXPECT_EQ(list_row_look(selected, true).fill, theme.hover);
    EXPECT_EQ(list_row_look(selected, false).icon, theme.accent);
    selected.highlight_style = 2;
    EXPECT_FALSE(list_row_look(selected, true).fill);
    selected.highlight_style = 1;
    EXPECT_EQ(list_row_look(selected, true).fill, theme.active);
    ListRow muted{.icon_tint = theme.danger, .kit = kit, .label = "x", .selected = true, .muted = true};
    EXPECT_EQ(list_row_look(muted, false).label, theme.text_faint);
    EXPECT_EQ(list_row_look(muted, false).icon, theme.text_faint);
    ListRow danger{.kit = kit, .label = "Delete", .danger = true};
    EXPECT_FALSE(list_row_look(danger, false).fill);
    EXPECT_EQ(list_row_look(danger, true).fill, theme.danger.scaled(0.18f));
    EXPECT_EQ(list_row_look(danger, false).label, theme.danger);
    ListRow plain{.kit = kit, .label = "x"};
    EXPECT_EQ(list_row_look(plain, false).label, theme.text);
    EXPECT_EQ(list_row_look(plain, true).label, theme.heading);
    EXPECT_FALSE(list_row_look(plain, false).fill);
}

TEST_F(ListRowsTest, LeadingNoneStartsLabelAtTwelve) {
    frame([&] {
        menu_row({.leading = Leading::blank(), .kit = kit, .label = "Blank"});
        menu_row({.kit = kit, .label = "None"});
    });
    for (const auto& p : h.painted_text()) {
        if (p.text == "Blank") {
            EXPECT_NEAR(p.rect.Min.x, 32, 0.5);
        }
        if (p.text == "None") {
            EXPECT_NEAR(p.rect.Min.x, 12, 0.5);
        }
    }
}

TEST_F(ListRowsTest, StepSelectionKeys) {
    SelectionStep s;
    auto run = [&](Key key, Modifiers mods, std::size_t current, std::size_t count) {
        h.key(key, mods);
        frame([&] { s = step_selection(current, count); });
    };
    run(Key::ArrowDown, {}, 2, 5);
    EXPECT_EQ(s.index, 3u);
    EXPECT_TRUE(s.moved);
    run(Key::ArrowDown, test_keys::shift_only(), 2, 5);
    EXPECT_EQ(s.index, 2u);
    EXPECT_FALSE(s.arrow);
    run(Key::ArrowUp, {}, 0, 0);
    EXPECT_EQ(s.index, 0u);
    EXPECT_FALSE(s.moved);
    run(Key::Enter, {}, 1, 3);
    EXPECT_TRUE(s.enter);
}

TEST_F(ListRowsTest, StepSelectionTakesItsKeysFromLaterWidgets) {
    SelectionStep first, second;
    bool down_seen = false, shifted_seen = false;
    h.key(Key::ArrowDown);
    h.key(Key::Escape);
    h.key(Key::Enter, test_keys::shift_only());
    frame([&] {
        first = step_selection(1, 5);
        second = step_selection(first.index, 5);
        down_seen = key_pressed(Key::ArrowDown);
        shifted_seen = key_pressed_any(Key::Enter);
    });
    EXPECT_EQ(first.index, 2u);
    EXPECT_TRUE(first.escape);
    EXPECT_FALSE(first.enter);  // Shift+Enter is not the list's
    EXPECT_EQ(second.index, 2u);
    EXPECT_FALSE(second.arrow);
    EXPECT_FALSE(second.escape);
    EXPECT_FALSE(down_seen);
    EXPECT_TRUE(shifted_seen);
}

TEST_F(ListRowsTest, ChipsWrapAtTheWidth) {
    std::vector<ItemChip> chips = {{std::nullopt, "network", Tone::Plain},
                                   {std::nullopt, "clipboard", Tone::Plain}};
    ChipLayout fits, wraps;
    frame([&] {
        const float w1 = text_width(kit, "network", 11.5f, 560.0f) + 16.0f;
        const float w2 = text_width(kit, "clipboard", 11.5f, 560.0f) + 16.0f;
        fits = layout_chips(kit, chips, w1 + 6.0f + w2);
        wraps = layout_chips(kit, chips, w1 + 6.0f + w2 - 1.0f);
    });
    EXPECT_EQ(fits.height, 20.0f);
    EXPECT_EQ(wraps.positions[1].y, 26.0f);
    EXPECT_EQ(wraps.positions[1].x, 0.0f);
    EXPECT_EQ(wraps.height, 46.0f);
}

TEST_F(ListRowsTest, ItemRowsHeight) {
    float h_empty = 0, h_one = 0, y = 0;
    std::vector<ItemRow> rows = {{.icon = kit_icons::bell, .title = "Reads notes", .icon_tint = theme.text}};
    frame([&] {
        h_empty = item_rows_height(kit, {}, 400);
        h_one = item_rows_height(kit, rows, 400);
        item_row(kit, rows[0]);
        y = ImGui::GetCursorScreenPos().y;
    });
    EXPECT_EQ(h_empty, 8.0f);
    EXPECT_EQ(h_one, 48.0f);  // a one-line title makes a 40-tall row
    EXPECT_EQ(y, 40.0f);
}

TEST_F(ListRowsTest, ItemRowsDrawASeparatorAfterTheFirst) {
    int lines_first = 0, lines_second = 0;
    auto lines_in = [](ImDrawList* dl, int from) { return dl->VtxBuffer.Size - from; };
    frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        ItemRow row{.icon = {}, .title = "Reads notes", .icon_tint = theme.text};
        int at = dl->VtxBuffer.Size;
        item_row(kit, row);
        lines_first = lines_in(dl, at);
        at = dl->VtxBuffer.Size;
        item_row(kit, row);
        lines_second = lines_in(dl, at);
    });
    EXPECT_EQ(lines_second - lines_first, 4);  // one line more: a quad
}

TEST_F(ListRowsTest, SkipIfHiddenReservesSpace) {
    bool skipped = false;
    float y = 0;
    frame([&] {
        ImGui::SetCursorScreenPos(ImVec2(0, -100));
        skipped = skip_if_hidden(30);
        y = ImGui::GetCursorScreenPos().y;
    });
    EXPECT_TRUE(skipped);
    EXPECT_EQ(y, -70.0f);
    frame([&] { skipped = skip_if_hidden(30); });
    EXPECT_FALSE(skipped);
}

TEST_F(ListRowsTest, LongListsPaintOnlyVisibleRows) {
    std::vector<std::string> labels;
    for (int i = 0; i < 10000; ++i) labels.push_back("Note number " + std::to_string(i));
    frame([&] {
        scroll_panel(ImRect(0, 0, 800, 600), make_id("long-list"), 0, [&] {
            for (int i = 0; i < 10000; ++i) {
                ImGui::PushID(i);
                menu_row({.kit = kit, .label = labels[static_cast<std::size_t>(i)]});
                ImGui::PopID();
            }
        });
    });
    EXPECT_LT(h.vertex_count(), 1 << 16);  // past this the painter's 16-bit indices wrap
    EXPECT_EQ(h.painted_text().size() < 100, true);
}

}  // namespace
}  // namespace tavrik
