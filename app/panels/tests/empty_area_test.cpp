// The greeting and the rows of the empty editor area over time.
#include "app/panels/empty_area.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <imgui_internal.h>

#include "app/process/record/app.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

TEST(EmptyArea, RowsSlideInOneAfterAnother) {
    const AreaBox area{0, 0, 1000, 800};
    struct Case {
        double seconds;
        std::size_t row;
        double p;
        bool shown;
        bool clickable;
    };
    const Case cases[] = {
        {4.45, 0, 0.0, false, false}, {4.50, 0, 0.1, true, false}, {4.70, 0, 0.5, true, true},
        {4.70, 1, 0.36, true, true}, {5.16, 3, 1.0, true, true},  {9.00, 2, 1.0, true, true},
    };
    for (const Case& c : cases) {
        const auto [p, e] = empty_row_progress(c.seconds, c.row);
        EXPECT_NEAR(p, c.p, 1e-9) << c.seconds << " row " << c.row;
        const EmptyRowLayout row = empty_area_layout(area, c.seconds).rows[c.row];
        EXPECT_EQ(row.opacity > 0, c.shown) << c.seconds << " row " << c.row;
        EXPECT_EQ(row.clickable, c.clickable) << c.seconds << " row " << c.row;
    }
    EXPECT_NEAR(empty_row_progress(4.70, 0).second, 0.875, 1e-9);
    EXPECT_NEAR(empty_row_progress(4.50, 0).second, 0.271, 1e-9);
    EXPECT_TRUE(empty_area_layout(area, 5.22).wants_repaint);
    EXPECT_FALSE(empty_area_layout(area, 5.23).wants_repaint);
}

TEST(EmptyArea, GreetingSizeAndRowPlaces) {
    const EmptyAreaLayout narrow = empty_area_layout({0, 0, 400, 600}, 10);
    EXPECT_FLOAT_EQ(narrow.greeting.width, 220);
    EXPECT_FLOAT_EQ(empty_area_layout({0, 0, 1200, 600}, 10).greeting.width, 380);
    const EmptyAreaLayout wide = empty_area_layout({100, 50, 1000, 800}, 10);
    EXPECT_FLOAT_EQ(wide.greeting.width, 380);
    EXPECT_FLOAT_EQ(wide.greeting.height, 0.42f * 380);
    EXPECT_FLOAT_EQ(wide.greeting.x + wide.greeting.width / 2, 600);
    EXPECT_FLOAT_EQ(wide.greeting.y + wide.greeting.height / 2, 450 - 64);
    EXPECT_FLOAT_EQ(wide.rows[0].box.y, wide.greeting.y + wide.greeting.height + 34);
    EXPECT_FLOAT_EQ(wide.rows[3].box.y - wide.rows[0].box.y, 108);
    EXPECT_FLOAT_EQ(wide.rows[2].box.x, 450);
    EXPECT_FLOAT_EQ(wide.rows[2].box.width, 300);
    // Half-way in, a row sits lower by (1 - e) x 10.
    const EmptyAreaLayout moving = empty_area_layout({100, 50, 1000, 800}, 4.70);
    EXPECT_NEAR(moving.rows[0].box.y - wide.rows[0].box.y, 1.25, 1e-4);
    EXPECT_EQ(kEmptyStateRows[1].command, "open_today");
}

struct EmptyAreaFrames {
    App app;
    Harness h{{.screen_size = {1000, 800}}};
    const ImRect area{0, 0, 1000, 800};
    std::optional<std::string_view> picked;
    ShortcutOf shortcut = [](std::string_view command) -> std::optional<std::string> {
        if (command == "quick_open") return "Ctrl+O";
        return std::nullopt;
    };
    void draw(double seconds) { picked = empty_editor_area(app, area, seconds, shortcut); }
    void frame(double seconds) {
        h.frame([&] { draw(seconds); });
    }
};

TEST(EmptyArea, TheRowsAppearAfterTheGreetingAndAClickGivesTheirCommand) {
    EmptyAreaFrames f;
    f.frame(2.0);
    EXPECT_FALSE(f.h.painted_rect("New note")) << "a row before its time";
    f.frame(10.0);
    std::vector<float> tops;
    for (const char* label : {"New note", "Open today's note", "Quick open", "Settings"}) {
        const std::optional<ImRect> at = f.h.painted_rect(label);
        ASSERT_TRUE(at) << label;
        tops.push_back(at->Min.y);
    }
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    // The shortcut's keys are shown on its row.
    const std::optional<ImRect> key = f.h.painted_rect("Ctrl");
    ASSERT_TRUE(key);
    EXPECT_NEAR(key->GetCenter().y, f.h.painted_rect("Quick open")->GetCenter().y, 6.0f);
    EXPECT_FALSE(f.picked);

    const ImVec2 at = f.h.painted_rect("Open today's note")->GetCenter();
    f.h.click(at, [&] { f.draw(10.0); });
    EXPECT_EQ(f.picked, std::optional<std::string_view>("open_today"));

    // A row still sliding in (less than half way) takes no click.
    const AreaBox row = empty_area_layout({0, 0, 1000, 800}, 4.52).rows[0].box;
    f.h.click(ImVec2(row.x + row.width / 2, row.y + row.height / 2), [&] { f.draw(4.52); });
    EXPECT_FALSE(f.picked);
}

}  // namespace
}  // namespace tavrik
