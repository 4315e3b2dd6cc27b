#include "ui/kit/widgets/color_picker.h"

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class ColorPickerTest : public KitTest {
protected:
    const Id id = make_id("custom-color");
    const ImVec2 centre{400, 100};
    // The popup sits at (280, 120); its square from (292, 132), 216 by 150.
    const ImVec2 square_min{292, 132};

    std::optional<Color> result;
    std::optional<Color> current;
    int reports = 0;
    void draw() {
        result = color_picker(kit, id, current, centre);
        if (result) ++reports;
    }
    std::function<void()> body() {
        return [this] { draw(); };
    }
    bool open() { return h.gui().memory().get<Hsv>(id_with(id, "picking")) != nullptr; }
    Hsv state() { return *h.gui().memory().get<Hsv>(id_with(id, "picking")); }
};

TEST_F(ColorPickerTest, WithoutAColourOpensOnAccentAndConfirmsIt) {
    frame(body());
    click(centre, body());
    EXPECT_TRUE(open());
    EXPECT_EQ(reports, 0);
    click(centre, body());
    EXPECT_FALSE(open());
    ASSERT_EQ(reports, 1);
    Color accent = theme.accent.to_straight();
    accent.a = 255;
    EXPECT_EQ(*result, accent);
    EXPECT_EQ(*node(id)->label, "Custom color");
}

TEST_F(ColorPickerTest, UnchangedOpaqueColourReportsNothing) {
    current = Color{0x33, 0x66, 0x99, 255};
    frame(body());
    click(centre, body());
    click(centre, body());
    EXPECT_FALSE(open());
    EXPECT_EQ(reports, 0);
}

TEST_F(ColorPickerTest, EscapeDiscardsEvenAfterDragging) {
    current = Color{0x33, 0x66, 0x99, 255};
    frame(body());
    click(centre, body());
    h.pointer_move({square_min.x + 10, square_min.y + 10});
    h.pointer_press({square_min.x + 10, square_min.y + 10});
    frame(body());
    h.pointer_move({square_min.x - 500, square_min.y + 900});  // far past the corner
    frame(body());
    frame(body());
    EXPECT_EQ(state().s, 0.0f);
    EXPECT_EQ(state().v, 0.0f);
    h.pointer_release({square_min.x - 500, square_min.y + 900});
    frame(body());
    EXPECT_TRUE(open());  // the press began inside the popup
    h.key(Key::Escape);
    frame(body());
    EXPECT_FALSE(open());
    EXPECT_EQ(reports, 0);
}

TEST_F(ColorPickerTest, PressOutsideConfirmsOnceAndInsideKeepsOpen) {
    current = Color{0x33, 0x66, 0x99, 255};
    frame(body());
    click(centre, body());
    frame(body());
    click({square_min.x + 215, square_min.y + 75}, body());  // near the right edge
    EXPECT_TRUE(open());
    EXPECT_NEAR(state().s, 215.0f / 216.0f, 1e-5);
    click({700, 550}, body());
    EXPECT_FALSE(open());
    EXPECT_EQ(reports, 1);
    frame(body());
    EXPECT_EQ(reports, 1);
}

TEST_F(ColorPickerTest, HexEntrySetsTheState) {
    frame(body());
    click(centre, body());
    frame(body());
    const ImVec2 field{280 + 12 + 38 + 60, 120 + 12 + 150 + 12 + 14 + 12 + 15};
    click(field, body());
    frame(body());
    h.key(Key::A, Modifiers::ctrl_only());
    frame(body());
    h.type("#FF0000");
    frame(body());
    h.key(Key::Enter);
    frame(body());
    frame(body());
    ASSERT_TRUE(open());
    EXPECT_EQ(state(), (Hsv{0.0f, 1.0f, 1.0f}));
    h.key(Key::A, Modifiers::ctrl_only());
    click(field, body());
    frame(body());
    h.type("not a colour");
    frame(body());
    h.key(Key::Enter);
    frame(body());
    EXPECT_EQ(state(), (Hsv{0.0f, 1.0f, 1.0f}));  // refused text changes nothing
}

TEST_F(ColorPickerTest, PopupKeepsInsideTheScreen) {
    EXPECT_EQ(color_popup_left(750, 800) + 240, 800 - 8);
    EXPECT_EQ(color_popup_left(400, 800), 280.0f);
    EXPECT_EQ(color_popup_left(10, 800), 8.0f);
    EXPECT_EQ(color_popup_left(100, 200), 8.0f);  // too narrow: the left limit wins
}

TEST_F(ColorPickerTest, CalloutRingColours) {
    auto ring = callout_colors(theme, {9, 7, 6, 5, 2, 11});
    EXPECT_EQ(ring[0], theme.callout_danger);
    EXPECT_EQ(ring[1], theme.callout_warning);
    EXPECT_EQ(ring[5], theme.callout_example);
}

}  // namespace
}  // namespace tavrik
