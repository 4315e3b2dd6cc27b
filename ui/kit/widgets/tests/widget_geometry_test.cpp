#include "ui/kit/widgets/widget_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavrik {
namespace {

TEST(WidgetGeometry, FlowRows) {
    struct Case {
        std::vector<float> widths;
        float row;
        std::vector<std::size_t> rows;
    } cases[] = {
        {{100, 100, 100}, 300, {0, 0, 1}},  // 106 + 100 fits, 212 + 100 does not
        {{400, 10}, 300, {0, 1}},           // a wide chip stands alone
        {{10, 400, 10}, 300, {0, 1, 2}},
        {{}, 300, {}},
        {{147, 147}, 300, {0, 0}},          // 153 + 147 = 300: fits exactly
    };
    for (const auto& c : cases) EXPECT_EQ(flow_rows(c.widths, c.row, 6.0f), c.rows);
}

TEST(WidgetGeometry, NoticeActionRows) {
    std::vector<float> three = {128, 128, 128};
    auto p = place_actions(three, 316);
    EXPECT_EQ(p.row, (std::vector<std::size_t>{0, 0, 1}));
    EXPECT_EQ(p.x[1], 136.0f);
    EXPECT_EQ(p.x[2], 0.0f);
    EXPECT_EQ(p.height, 74.0f);
    EXPECT_EQ(place_actions({}, 316).height, 0.0f);
    std::vector<float> wide = {400};
    EXPECT_EQ(place_actions(wide, 316).height, 38.0f);  // first of its row stays
}

TEST(WidgetGeometry, PopupPlacement) {
    const ImVec2 smin{0, 0}, smax{1000, 800};
    auto below = place_popup({100, 100}, {300, 130}, 200, 162, smin, smax);
    EXPECT_EQ(below.pos.y, 134.0f);
    EXPECT_FALSE(below.scrolls);
    auto above = place_popup({100, 700}, {300, 730}, 200, 162, smin, smax);
    EXPECT_EQ(above.pos.y, 700 - 4 - 162);
    auto huge = place_popup({100, 300}, {300, 330}, 200, 2000, smin, smax);
    EXPECT_EQ(huge.pos.y, 334.0f);  // the room above is not larger: below, scrolling
    EXPECT_EQ(huge.height, 776.0f);
    EXPECT_TRUE(huge.scrolls);
    EXPECT_EQ(huge.inner_height, 764.0f);
    auto right = place_popup({950, 100}, {990, 130}, 200, 100, smin, smax);
    EXPECT_EQ(right.pos.x, 792.0f);
}

TEST(WidgetGeometry, SliderSnapsDownAndClamps) {
    EXPECT_EQ(slider_value_at(73, 0, 100, 0, 10, 1), 7.0f);
    EXPECT_EQ(slider_value_at(-50, 0, 100, 0, 10, 1), 0.0f);
    EXPECT_EQ(slider_value_at(500, 0, 100, 0, 10, 1), 10.0f);
    EXPECT_EQ(slider_value_at(50, 0, 100, 2, 2, 1), 2.0f);
    EXPECT_NEAR(slider_value_at(50, 0, 100, 0, 1, 0.3f), 0.3f, 1e-6);
}

TEST(WidgetGeometry, StepperTextAndSteps) {
    EXPECT_EQ(stepper_text(760, 20, " px"), "760 px");
    EXPECT_EQ(stepper_text(16, 1, " pt"), "16 pt");
    EXPECT_EQ(stepper_text(1.5f, 0.5f, ""), "1.5");
    EXPECT_EQ(stepper_text(1.25f, 0.25f, "x"), "1.25x");
    EXPECT_EQ(stepper_step(24, 1, 1, 12, 24), 24.0f);
    EXPECT_EQ(stepper_step(12, -1, 1, 12, 24), 12.0f);
    EXPECT_EQ(stepper_step(540, 1, 20, 520, 1200), 560.0f);
}

TEST(WidgetGeometry, SettingRowWrap) {
    EXPECT_EQ(setting_row_wrap(300, 160), 84.0f);
    EXPECT_EQ(setting_row_wrap(250, 160), 80.0f);
}

TEST(WidgetGeometry, SelectionStepping) {
    auto s = step_selection_with(0, 0, false, true, false, false);
    EXPECT_EQ(s.index, 0u);
    EXPECT_FALSE(s.moved);
    s = step_selection_with(4, 5, false, true, false, false);
    EXPECT_EQ(s.index, 4u);
    EXPECT_FALSE(s.moved);
    s = step_selection_with(0, 5, true, false, false, false);
    EXPECT_EQ(s.index, 0u);
    EXPECT_FALSE(s.moved);
    EXPECT_TRUE(s.arrow);
    s = step_selection_with(2, 5, true, true, true, false);  // down wins
    EXPECT_EQ(s.index, 3u);
    EXPECT_TRUE(s.moved);
    EXPECT_TRUE(s.enter);
    s = step_selection_with(9, 5, true, false, false, true);  // clamped first
    EXPECT_EQ(s.index, 3u);
    EXPECT_TRUE(s.escape);
}

float dist(ImVec2 a, ImVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(WidgetGeometry, StraightArrowsAreSymmetric) {
    auto path = line_style_path(LineShape::Straight, {8, 18.5f}, {36, 7.5f});
    auto end = arrowhead(path.points.back(), path.dir_end);
    auto start = arrowhead(path.points.front(), {-path.dir_start.x, -path.dir_start.y});
    for (const auto& h : {end, start}) {
        EXPECT_NEAR(dist(h.left, h.right), 4.95f, 1e-4);
        ImVec2 base{(h.left.x + h.right.x) / 2, (h.left.y + h.right.y) / 2};
        EXPECT_NEAR(dist(base, h.tip), 5.5f, 1e-4);
    }
    shorten_path_end(path.points, 3.85f);
    shorten_path_start(path.points, 3.85f);
    EXPECT_NEAR(dist(path.points.front(), path.points.back()),
                dist({8, 18.5f}, {36, 7.5f}) - 7.7f, 1e-3);
}

TEST(WidgetGeometry, ShorteningDropsShortSegments) {
    std::vector<ImVec2> elbow = {{0, 10}, {10, 10}, {10, 8}, {20, 8}};
    shorten_path_end(elbow, 11.0f);  // the last 10, then 1 of the 2-long segment
    ASSERT_EQ(elbow.size(), 3u);
    EXPECT_NEAR(elbow.back().y, 9.0f, 1e-5);
}

TEST(WidgetGeometry, DashesAndDotsStartAtThePathStart) {
    auto elbow = line_style_path(LineShape::Elbow, {8, 18.5f}, {36, 7.5f}).points;
    auto dashes = dash_path(elbow, 4, 3);
    ASSERT_FALSE(dashes.empty());
    EXPECT_EQ(dashes[0].front().x, 8.0f);
    EXPECT_EQ(dashes[0].front().y, 18.5f);
    EXPECT_NEAR(dist(dashes[0].front(), dashes[0].back()), 4.0f, 1e-4);
    std::vector<ImVec2> line = {{0, 0}, {10, 0}};
    auto dots = dot_path(line, 3.5f);
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(dots[2].x, 7.0f);
    auto curve = line_style_path(LineShape::Curve, {8, 18.5f}, {36, 7.5f});
    EXPECT_GT(curve.points.size(), 4u);
    EXPECT_EQ(curve.points.back().x, 36.0f);
}

}  // namespace
}  // namespace tavrik
