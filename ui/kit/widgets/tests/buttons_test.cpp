#include "ui/kit/widgets/buttons.h"

#include "ui/kit/basics/kit_text.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

using ButtonsTest = KitTest;

TEST_F(ButtonsTest, KitButtonClicksHoversAndReports) {
    const ImRect rect(10, 10, 110, 40);
    const Id id = make_id("ok");
    Response r;
    auto body = [&] { r = kit_button(kit, rect, id, kit_icons::none, "Save theme", Tone::Primary); };
    auto out = click({50, 20}, body);
    EXPECT_TRUE(r.clicked);
    EXPECT_EQ(out.cursor, CursorIcon::PointingHand);
    ASSERT_NE(node(id), nullptr);
    EXPECT_EQ(node(id)->role, AccessRole::Button);
    EXPECT_EQ(*node(id)->label, "Save theme");
    h.pointer_move({500, 500});
    out = frame(body);
    EXPECT_FALSE(r.clicked);
    EXPECT_EQ(out.cursor, CursorIcon::Default);
}

TEST_F(ButtonsTest, KeyboardFocusActivates) {
    const Id a = make_id("a"), b = make_id("b");
    Response ra, rb;
    auto body = [&] {
        ra = kit_button(kit, ImRect(0, 0, 80, 30), a, kit_icons::none, "A", Tone::Plain);
        rb = kit_button(kit, ImRect(0, 40, 80, 70), b, kit_icons::none, "B", Tone::Plain);
    };
    frame(body);
    h.key(Key::Tab);
    frame(body);
    h.key(Key::Tab);
    frame(body);
    EXPECT_TRUE(rb.has_focus);
    h.key(Key::Enter);
    frame(body);
    EXPECT_TRUE(rb.clicked);
    EXPECT_FALSE(ra.clicked);
}

TEST_F(ButtonsTest, ToneLooks) {
    const ToneLook soft = tone_look(theme, Tone::Soft);
    EXPECT_EQ(soft.label, theme.accent);
    EXPECT_EQ(soft.label_hovered, theme.heading);
    const ToneLook primary = tone_look(theme, Tone::Primary);
    EXPECT_EQ(primary.label_hovered, theme.on_accent);
    EXPECT_EQ(primary.fill_hovered, theme.accent.scaled(0.85f));
    EXPECT_EQ(tone_look(theme, static_cast<Tone>(9)).fill, theme.tag_bg);  // unknown acts as Tag
}

TEST_F(ButtonsTest, DialogActionButtonSitsBottomRight) {
    const ImRect content(0, 0, 400, 300);
    const Id id = make_id("go");
    float w = 0;
    frame([&] {
        w = text_width(kit, "Create", 13.0f, 600.0f);
        dialog_action_button(kit, content, id, kit_icons::none, "Create");
    });
    ASSERT_NE(node(id), nullptr);
    EXPECT_NEAR(node(id)->rect.min_x, 400 - (w + 50), 0.01);
    EXPECT_EQ(node(id)->rect.max_x, 400);
    EXPECT_EQ(node(id)->rect.min_y, 266);
    EXPECT_EQ(node(id)->rect.max_y, 298);
}

TEST_F(ButtonsTest, TickBoxFlipsAndReportsValueBeforeClick) {
    bool value = false;
    bool clicked = false;
    const Id id = make_id("tick");
    auto body = [&] { clicked = tick_box(kit, ImRect(0, 0, 24, 24), id, value); };
    frame(body);
    h.pointer_move({12, 12});
    h.pointer_press({12, 12});
    frame(body);
    h.pointer_release({12, 12});
    frame(body);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(value);
    EXPECT_EQ(node(id)->toggled, false);
    h.advance(0.1);
    frame(body);
    EXPECT_FLOAT_EQ(h.gui().animate_bool(id, true, 0.1f), 1.0f);
    EXPECT_EQ(node(id)->toggled, true);
}

TEST_F(ButtonsTest, SegmentRowReportsOnlyOtherSegments) {
    std::vector<std::string> labels = {"Left", "Centre", "Right"};
    const ImRect rect(0, 0, 308, 36);  // segments 100 wide from x = 4
    std::optional<std::size_t> got;
    auto body = [&] { got = segmented_choice(kit, rect, make_id("seg"), labels, 1); };
    click({150, 18}, body);
    EXPECT_FALSE(got);
    click({250, 18}, body);
    EXPECT_EQ(got, 2u);
    const AccessNode* n = node(id_with(make_id("seg"), std::uint64_t{1}));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->role, AccessRole::RadioButton);
    EXPECT_EQ(n->toggled, true);
    std::vector<std::string> none;
    frame([&] { got = segmented_choice(kit, rect, make_id("empty"), none, 0); });
    EXPECT_FALSE(got);
}

TEST_F(ButtonsTest, SliderDragSnapsToStep) {
    float value = 0.0f;
    bool changed = false;
    const ImRect rect(0, 0, 116, 20);  // track from 8 to 108
    auto body = [&] { changed = slider(kit, rect, make_id("s"), value, 0, 10, 1); };
    frame(body);
    h.pointer_move({20, 10});
    h.pointer_press({20, 10});
    frame(body);
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(changed);
    h.pointer_move({81, 10});  // 73 % of the track
    frame(body);
    h.pointer_move({81.5f, 10});
    frame(body);
    EXPECT_EQ(value, 7.0f);
    h.pointer_release({81.5f, 10});
    frame(body);
    EXPECT_FALSE(changed);
}

TEST_F(ButtonsTest, ToneChipWidths) {
    ImRect plain, with_icon;
    float w = 0;
    frame([&] {
        w = text_width(kit, "beta", 11.5f, 560.0f);
        plain = chip_button(kit, 10, 50, "beta", kit_icons::none, Tone::Tag);
        with_icon = chip_button(kit, 10, 50, "beta", kit_icons::alert, Tone::Danger);
    });
    EXPECT_NEAR(plain.GetWidth(), w + 16, 0.01);
    EXPECT_NEAR(with_icon.GetWidth(), w + 32, 0.01);
    EXPECT_EQ(plain.GetHeight(), 20.0f);
}

TEST_F(ButtonsTest, StarSwellsHalfWay) {
    const Id id = make_id("fav");
    frame([&] { star_toggle(kit, ImRect(0, 0, 28, 28), id, false); });
    frame([&] { star_toggle(kit, ImRect(0, 0, 28, 28), id, true); });
    h.advance(0.09);
    float t = 0;
    frame([&] {
        star_toggle(kit, ImRect(0, 0, 28, 28), id, true);
        t = h.gui().animate_bool(id_with(id, "star"), true, 0.18f);
    });
    EXPECT_NEAR(14.0f * (1.0f + 1.2f * t * (1.0f - t)), 18.2f, 0.01f);
}

}  // namespace
}  // namespace tavrik
