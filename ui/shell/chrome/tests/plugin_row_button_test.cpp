#include <gtest/gtest.h>

#include "ui/shell/chrome/plugin_row_button.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class PluginRowButtonTest : public KitTest {};

TEST_F(PluginRowButtonTest, ButtonsSitRightToLeftEightApart) {
    PluginRowState row{false, 700.0f, 20.0f};
    const char* labels[] = {"Remove", "Turn off", "Settings"};
    float expected = 700.0f;
    frame([&] {
        for (const char* label : labels) {
            plugin_row_button(row, kit, "clock", label, Icon{}, "");
            expected -= text_width(kit, label, 13.0f, 600.0f) + 50.0f + 8.0f;
        }
    });
    EXPECT_FLOAT_EQ(row.right, expected);
    EXPECT_TRUE(h.painted_rect("Settings")->Max.x < h.painted_rect("Turn off")->Min.x);
    bool clicked = false;
    row = {false, 700.0f, 20.0f};
    click({690, 20}, [&] {
        row.right = 700.0f;
        clicked = plugin_row_button(row, kit, "clock", "Remove", Icon{}, "");
    });
    EXPECT_TRUE(clicked);
    PluginRowState compact{true, 700.0f, 20.0f};
    frame([&] { plugin_row_button(compact, kit, "clock", "Remove", Icon{}, "Remove the plugin"); });
    EXPECT_FLOAT_EQ(compact.right, 700.0f - 28.0f - 8.0f);
}

}  // namespace
}  // namespace tavrik
