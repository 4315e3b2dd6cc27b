#include <gtest/gtest.h>

#include "ui/shell/chrome/side_panel.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class SidePanelTest : public KitTest {};

TEST_F(SidePanelTest, BuiltinKinds) {
    std::vector<PanelKind> kinds = builtin_panel_kinds();
    ASSERT_EQ(kinds.size(), 5u);
    const char* rows[][4] = {{"properties", "Properties", "general", "toggle_properties"},
                             {"links", "Links", "link", "toggle_links"},
                             {"outline", "Outline", "list", "toggle_outline"},
                             {"history", "History", "clock", "toggle_history"},
                             {"notices", "Notifications", "bell", "toggle_notices"}};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(kinds[i].id, rows[i][0]);
        EXPECT_EQ(kinds[i].label, rows[i][1]);
        EXPECT_EQ(builtin_icon_name(kinds[i].icon), rows[i][2]);
        EXPECT_EQ(kinds[i].command, rows[i][3]);
        EXPECT_FALSE(kinds[i].plugin);
    }
}

TEST_F(SidePanelTest, ResizeKeepsWidthBetween240And560) {
    const ImRect panel(300, 0, 800, 600);
    float width = 500.0f;
    h.pointer_move({301, 300});
    frame([&] { side_panel_resize_edge(kit, panel, width); });
    h.pointer_press({301, 300});
    frame([&] { side_panel_resize_edge(kit, panel, width); });
    for (float x : {280.0f, 250.0f, 201.0f}) {
        h.pointer_move({x, 300});
        frame([&] { side_panel_resize_edge(kit, panel, width); });
    }
    EXPECT_EQ(width, 560.0f);
    h.pointer_move({700, 300});
    frame([&] { side_panel_resize_edge(kit, panel, width); });
    EXPECT_EQ(width, 240.0f);
    bool ended = false;
    h.pointer_release({700, 300});
    frame([&] { ended = side_panel_resize_edge(kit, panel, width); });
    EXPECT_TRUE(ended);
}

TEST_F(SidePanelTest, HeaderSwitcherAndClose) {
    const ImRect panel(400, 0, 800, 600);
    PanelKind kind = builtin_panel_kinds()[0];
    PanelHeaderResult got;
    frame([&] { got = side_panel_frame(kit, panel, kind, false); });
    EXPECT_FLOAT_EQ(got.switcher.Min.x, 408.0f);
    EXPECT_TRUE(h.painted_rect("Properties"));
    click(got.switcher.GetCenter(), [&] { got = side_panel_frame(kit, panel, kind, false); });
    EXPECT_TRUE(got.switcher_clicked);
    click({800 - 24, 22}, [&] { got = side_panel_frame(kit, panel, kind, false); });
    EXPECT_TRUE(got.close_clicked);
    // A long label is cut to the panel's width less 110; the close button keeps its place.
    kind.label = std::string(200, 'x');
    frame([&] { got = side_panel_frame(kit, panel, kind, false); });
    EXPECT_LE(got.switcher.GetWidth(), 400.0f - 110.0f + 60.0f + 0.5f);
}

TEST_F(SidePanelTest, PickerPlacementAndClose) {
    EXPECT_EQ(panel_picker_left(700.0f, 0.0f, 800.0f), 800.0f - 8.0f - 268.0f);
    EXPECT_EQ(panel_picker_left(-20.0f, 0.0f, 800.0f), 8.0f);
    std::vector<PanelKind> kinds = builtin_panel_kinds();
    const std::vector<std::string> details(kinds.size());
    const ImRect anchor(600, 10, 626, 36);
    PanelPickerAnswer answer;
    // The popup sizes itself in its first frame and shows from the second.
    for (int i = 0; i < 2; ++i) frame([&] { answer = panel_picker(anchor, kit, kinds, details, {}, std::nullopt); });
    EXPECT_TRUE(std::holds_alternative<std::monostate>(answer));
    EXPECT_TRUE(h.painted_rect("Notifications"));
    h.key(Key::Escape);
    frame([&] { answer = panel_picker(anchor, kit, kinds, details, {}, std::nullopt); });
    EXPECT_TRUE(std::holds_alternative<panel_pick::Close>(answer)) << answer.index();
}

}  // namespace
}  // namespace tavrik
