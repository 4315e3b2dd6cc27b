#include "ui/kit/widgets/dropdown.h"

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class DropdownTest : public KitTest {
protected:
    const ImRect button{10, 10, 210, 40};
    const Id id = make_id("channel");

    ImGuiWindow* card_window() {
        char name[40];
        std::snprintf(name, sizeof name, "##floating-%08x", id_with(id, "list"));
        return ImGui::FindWindowByName(name);
    }
    bool painted(std::string_view text) {
        for (const auto& p : h.painted_text())
            if (p.text == text) return true;
        return false;
    }
    const PaintedText* painted_at(std::string_view text) {
        for (const auto& p : h.painted_text())
            if (p.text == text) return &p;
        return nullptr;
    }
};

TEST_F(DropdownTest, ListHeights) {
    std::vector<DropdownOption> five(5);
    EXPECT_EQ(option_list_height(five), 162.0f);
    five[2].hint = "a second line";
    EXPECT_EQ(option_list_height(five), 176.0f);
    five[0].separator_above = true;  // the first option draws no line and adds nothing
    EXPECT_EQ(option_list_height(five), 176.0f);
    five[3].separator_above = true;
    EXPECT_EQ(option_list_height(five), 185.0f);
}

TEST_F(DropdownTest, PicksOtherOptionsOnly) {
    std::vector<std::string> texts = {"Stable", "Beta", "Nightly"};
    std::size_t selected = 0;
    std::optional<std::size_t> got;
    auto draw = [&] { got = dropdown(kit, button, id, texts, selected); };
    frame(draw);
    EXPECT_EQ(*node(id)->value, "Stable");
    EXPECT_EQ(node(id)->role, AccessRole::ComboBox);
    click({100, 25}, draw);
    frame(draw);
    ASSERT_NE(card_window(), nullptr);
    EXPECT_TRUE(card_window()->Active);
    EXPECT_NEAR(card_window()->Pos.y, 44.0f, 0.01);
    EXPECT_NEAR(card_window()->Size.x, 200.0f, 0.01);  // the button's width
    EXPECT_NEAR(card_window()->Size.y, 3 * 30 + 12, 0.01);
    click({100, 50 + 30 + 15}, draw);  // row 1
    EXPECT_EQ(got, 1u);
    frame(draw);
    EXPECT_FALSE(card_window()->Active);

    selected = 1;
    click({100, 25}, draw);
    frame(draw);
    click({100, 50 + 30 + 15}, draw);  // the selected one: closes, reports nothing
    EXPECT_FALSE(got);
    frame(draw);
    EXPECT_FALSE(card_window()->Active);
}

TEST_F(DropdownTest, EscapeAndOutsidePressClose) {
    std::vector<std::string> texts = {"A", "B"};
    auto draw = [&] { dropdown(kit, button, id, texts, 0); };
    frame(draw);
    click({100, 25}, draw);
    frame(draw);
    EXPECT_TRUE(*h.gui().memory().get<bool>(id_with(id, "open")));
    h.key(Key::Escape);
    frame(draw);
    EXPECT_FALSE(*h.gui().memory().get<bool>(id_with(id, "open")));
    click({100, 25}, draw);
    frame(draw);
    click({600, 500}, draw);
    EXPECT_FALSE(*h.gui().memory().get<bool>(id_with(id, "open")));
}

TEST_F(DropdownTest, SelectedIndexBeyondTheOptionsShowsNothing) {
    std::vector<std::string> texts = {"A"};
    frame([&] { dropdown(kit, button, id, texts, 7); });
    EXPECT_EQ(*node(id)->value, "");
}

TEST_F(DropdownTest, IconsKeepLabelsAligned) {
    std::vector<DropdownOption> options = {{.icon = kit_icons::bell, .label = "Bell"},
                                           {.icon = {}, .label = "Quiet"}};
    auto draw = [&] { dropdown_popup(kit, button, id, options, 0); };
    frame(draw);
    click({100, 25}, draw);
    frame(draw);
    const PaintedText* bell = nullptr;
    const PaintedText* quiet = nullptr;
    for (const auto& p : h.painted_text()) {
        if (p.text == "Bell" && p.rect.Min.y > 44) bell = &p;
        if (p.text == "Quiet") quiet = &p;
    }
    ASSERT_NE(bell, nullptr);
    ASSERT_NE(quiet, nullptr);
    EXPECT_NEAR(bell->rect.Min.x, 10 + 6 + 32, 0.5);
    EXPECT_NEAR(quiet->rect.Min.x, 10 + 6 + 32, 0.5);
}

TEST_F(DropdownTest, OpensAboveNearTheBottom) {
    std::vector<std::string> texts = {"A", "B", "C"};
    const ImRect low(10, 560, 210, 590);
    auto draw = [&] { dropdown(kit, low, id, texts, 0); };
    frame(draw);
    click({100, 575}, draw);
    frame(draw);
    EXPECT_NEAR(card_window()->Pos.y, 560 - 4 - 102, 0.01);
}

TEST_F(DropdownTest, SearchingFiltersKeepsSizeAndPicksFirstOnEnter) {
    std::vector<DropdownOption> fonts;
    for (int i = 0; i < 40; ++i) fonts.push_back({.icon = {}, .label = "Sans " + std::to_string(i)});
    fonts[5].label = "Noto Mono";
    fonts[9].label = "DejaVu MONO Bold";
    fonts[12].label = "Monospace";
    std::optional<std::size_t> got;
    auto draw = [&] { got = search_dropdown(kit, button, id, fonts, 0, "Search fonts"); };
    frame(draw);
    click({100, 25}, draw);
    frame(draw);
    frame(draw);
    EXPECT_NEAR(card_window()->Size.y, 408.0f, 0.01);
    EXPECT_NEAR(card_window()->Size.x, 280.0f, 0.01);
    h.type(" mono ");
    frame(draw);
    frame(draw);
    EXPECT_NEAR(card_window()->Size.y, 408.0f, 0.01);
    EXPECT_TRUE(painted("Noto Mono"));
    EXPECT_TRUE(painted("DejaVu MONO Bold"));
    EXPECT_TRUE(painted("Monospace"));
    EXPECT_FALSE(painted("Sans 1"));
    h.key(Key::Enter);
    frame(draw);
    EXPECT_EQ(got, 5u);
}

TEST_F(DropdownTest, SearchingWithNoMatch) {
    std::vector<DropdownOption> fonts = {{.icon = {}, .label = "Sans"}, {.icon = {}, .label = "Serif"}};
    auto draw = [&] { search_dropdown(kit, button, id, fonts, 0, "Search fonts"); };
    frame(draw);
    click({100, 25}, draw);
    frame(draw);
    frame(draw);
    h.type("zzz");
    frame(draw);
    EXPECT_TRUE(painted("None has that name."));
    // Reopening starts with an empty query.
    h.key(Key::Escape);
    frame(draw);
    click({100, 25}, draw);
    frame(draw);
    EXPECT_FALSE(painted("None has that name."));
    EXPECT_TRUE(painted("Serif"));
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

TEST_F(DropdownTest, FloatingPopupReportsPressesOutside) {
    FloatingPopup popup;
    auto draw = [&] {
        popup = floating_popup({make_id("panel-picker"), ImVec2(300, 100), ImVec2(200, 150)}, button, kit, 10, 6,
                               [&] { ImGui::Dummy(ImVec2(10, 10)); });
    };
    frame(draw);
    click({350, 150}, draw);
    EXPECT_FALSE(popup.dismissed);  // inside the card
    h.pointer_move({100, 25});
    h.pointer_press({100, 25});
    frame(draw);
    EXPECT_FALSE(popup.dismissed);  // on its anchor
    h.pointer_release({100, 25});
    frame(draw);
    h.pointer_move({700, 500});
    h.pointer_press({700, 500});
    frame(draw);
    EXPECT_TRUE(popup.dismissed);
    h.pointer_release({700, 500});
    frame(draw);
    h.key(Key::Escape);
    frame(draw);
    EXPECT_TRUE(popup.dismissed);
}

}  // namespace
}  // namespace tavrik
