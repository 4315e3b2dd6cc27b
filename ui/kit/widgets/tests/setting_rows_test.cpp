#include "ui/kit/widgets/setting_rows.h"

#include <array>

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/tests/kit_fixture.h"
#include "ui/kit/widgets/tests/spare_widgets.h"

namespace tavrik {
namespace {

using RowsTest = KitTest;

TEST_F(RowsTest, SettingRowHeightAndControlRect) {
    ImRect control, control2;
    float y_after = 0, y_after2 = 0;
    frame([&] {
        control = setting_row(kit, kit_icons::bell, "Sound", std::nullopt, 160);
        y_after = ImGui::GetCursorScreenPos().y;
        control2 = setting_row(kit, kit_icons::bell, "Sound",
                               "One line\nTwo lines\nThree lines", 160);
        y_after2 = ImGui::GetCursorScreenPos().y;
    });
    EXPECT_EQ(y_after, 60.0f);
    EXPECT_EQ(control.Min.x, 800 - 160);
    EXPECT_EQ(control.Max.x, 800);
    EXPECT_EQ(control.GetHeight(), 60.0f);
    const float title_h = height_of(layout_face_text(face, "Sound", theme.text, false, 14, 500, 584));
    const float desc_h = height_of(layout_plain_text("One line\nTwo lines\nThree lines",
                                                     theme.text_faint, 12.5f, 584));
    EXPECT_NEAR(y_after2 - y_after, title_h + 3 + desc_h + 24, 1.0);  // the layout rounds to whole points
}

TEST_F(RowsTest, ADescriptionShowsInlineCodeWithoutItsBackticks) {
    const std::array<std::pair<std::string_view, std::string_view>, 3> cases = {{
        {"Code blocks and `inline code`.", "Code blocks and inline code."},
        {"`a` and `b`", "a and b"},
        {"An odd ` stays", "An odd ` stays"},  // no closing backtick: shown as written
    }};
    for (const auto& [description, shown] : cases) {
        frame([&] { setting_row(kit, kit_icons::bell, "Font", description, 160); });
        EXPECT_TRUE(h.painted_rect(shown)) << description;
    }
}

TEST_F(RowsTest, SwitchRowFlipsAndTakesTheTitle) {
    bool on = false;
    bool changed = false;
    const Id sw = id_with(make_id("switch-row"), std::string_view("Spell check"));
    auto draw = [&] { changed = switch_row(kit, kit_icons::bell, "Spell check", std::nullopt, on); };
    frame(draw);
    const AccessNode* n = node(sw);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->rect.max_x, 800.0f);
    EXPECT_EQ(n->rect.max_x - n->rect.min_x, 44.0f);
    EXPECT_EQ(n->rect.max_y - n->rect.min_y, 28.0f);
    EXPECT_EQ(*n->label, "Spell check");
    click({790, 30}, draw);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(on);
    frame(draw);
    EXPECT_FALSE(changed);
}

TEST_F(RowsTest, StepperClampsAtTheEnds) {
    float size = 24.0f;
    bool changed = true;
    auto draw = [&] {
        changed = stepper_row(kit, kit_icons::bell, "Text size", std::nullopt, size, " pt", 1, 12, 24);
    };
    frame(draw);
    // The pill (132 wide) is centred in the control rect moved 10 right: centre x = 730.
    click({730 + 66 - 17, 30}, draw);  // More
    EXPECT_FALSE(changed);
    EXPECT_EQ(size, 24.0f);
    click({730 - 66 + 17, 30}, draw);  // Less
    EXPECT_TRUE(changed);
    EXPECT_EQ(size, 23.0f);
    frame(draw);
    bool shown = false;
    for (const auto& p : h.painted_text()) shown |= p.text == "23 pt";
    EXPECT_TRUE(shown);
}

TEST_F(RowsTest, ButtonRowWidth) {
    const Id one = id_with(make_id("button-row"), std::string_view("Reload"));
    frame([&] { button_row(kit, kit_icons::bell, "Reload", std::nullopt, "R"); });
    EXPECT_EQ(node(one)->rect.max_x - node(one)->rect.min_x, 96.0f);
    EXPECT_EQ(*node(one)->label, "R");
    EXPECT_EQ(*node(one)->description, "Reload");  // the row's title describes the button
}

TEST_F(RowsTest, ItemHeaderWithoutChips) {
    float y = 0;
    frame([&] {
        item_header(kit, kit_icons::bell, "A plugin", {}, 100);
        y = ImGui::GetCursorScreenPos().y;
    });
    EXPECT_EQ(y, 48.0f + 18.0f);
}

TEST_F(RowsTest, ChevronRowIsOneButton) {
    std::pair<Response, ImRect> got;
    auto draw = [&] {
        got = chevron_row(kit, make_id("theme"), kit_icons::bell, "Theme", std::nullopt, 100);
    };
    click({100, 30}, draw);
    EXPECT_TRUE(got.first.clicked);
    EXPECT_EQ(got.second.Max.x, 800 - 26.0f);
    EXPECT_EQ(got.second.Min.x, 800 - 126.0f);
}

TEST_F(RowsTest, EmptyStateHeights) {
    EmptyState bare{.tint = {}, .icon = kit_icons::bell, .kit = kit, .title = "No notes yet"};
    EmptyState full{.tint = {}, .icon = kit_icons::bell, .kit = kit, .title = "Nothing matches",
                    .description = "Try another word.", .button_label = "Clear"};
    float y = 0;
    EmptyStateMeasure a, b;
    frame([&] {
        a = measure_empty_state(bare, 400);
        b = measure_empty_state(full, 400);
        empty_state(bare);
        y = ImGui::GetCursorScreenPos().y;
    });
    EXPECT_NEAR(a.height, height_of(a.title) + 58, 0.01);
    EXPECT_NEAR(b.height, height_of(b.title) + height_of(b.description) + 6 + 58 + 50, 0.01);
    EXPECT_NEAR(y, a.height + 40, 1.0);
}

TEST_F(RowsTest, SmallMeasures) {
    float left = 0, one = 0, two = 0, none = -1, tag_w = 0;
    frame([&] {
        tag_w = width_of(layout_face_text(face, "beta", theme.text_muted, false, 12, 520, 300));
        left = outline_tag(kit, "beta", 300, 50, 22);
        one = key_chord_width(kit, "K");
        two = key_chord_width(kit, "Ctrl+K");
        none = key_chord_width(kit, "");
    });
    EXPECT_NEAR(left, 300 - tag_w - 24, 0.01);
    EXPECT_EQ(one, 26.0f);
    EXPECT_GT(two, 56.0f - 0.01f);
    EXPECT_EQ(none, 0.0f);
}

bool has_vertex_color(ImDrawList* dl, int first, ImU32 color) {
    for (int i = first; i < dl->VtxBuffer.Size; ++i)
        if (dl->VtxBuffer[i].col == color) return true;
    return false;
}

TEST_F(RowsTest, PanelFadesOnlyOnTheBackgroundLayer) {
    h.gui().memory().insert<std::array<float, 5>>(backdrop_solid_id(), {1, 1, 1, 1, 0.5f});
    bool faded = false, full_in_popup = false, faded_in_popup = true;
    frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int first = dl->VtxBuffer.Size;
        paint_panel(kit, ImRect(10, 10, 200, 100));
        faded = has_vertex_color(dl, first, theme.chrome.scaled(0.5f).to_imgui());
        ImGui::SetNextWindowPos(ImVec2(300, 300));
        ImGui::Begin("floating", nullptr, ImGuiWindowFlags_NoDecoration);
        ImDrawList* fl = ImGui::GetWindowDrawList();
        const int ffirst = fl->VtxBuffer.Size;
        paint_panel(kit, ImRect(300, 300, 400, 400));
        full_in_popup = has_vertex_color(fl, ffirst, theme.chrome.to_imgui());
        faded_in_popup = has_vertex_color(fl, ffirst, theme.chrome.scaled(0.5f).to_imgui());
        ImGui::End();
    });
    EXPECT_TRUE(faded);
    EXPECT_TRUE(full_in_popup);
    EXPECT_FALSE(faded_in_popup);
}

TEST_F(RowsTest, FactRowCutsLongValues) {
    frame([&] { fact_row(kit, kit_icons::none, "Size", std::string(500, '9')); });
    const PaintedText* value = nullptr;
    for (const auto& p : h.painted_text())
        if (p.text.starts_with("999")) value = &p;
    ASSERT_NE(value, nullptr);
    EXPECT_LE(value->rect.GetWidth(), 0.62f * 800 + 0.5f);
    EXPECT_NEAR(value->rect.Max.x, 800, 0.5);
}

}  // namespace
}  // namespace tavrik
