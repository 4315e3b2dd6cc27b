#include "ui/views/view_parts/show_view_part.h"

#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/theme/theme.h"
#include "ui/views/view_parts/view_charts.h"

namespace tavrik {
namespace {

TEST(ViewTexts, AmountsAndRangeEnds) {
    const struct {
        std::string_view unit;
        double x;
        std::string amount, range;
    } cases[] = {
        {"kg", 3.5, "3.5 kg", "3.5kg"}, {"%", 40, "40%", "40%"},        {"kg", 3, "3 kg", "3kg"},
        {"", 123.46, "123.5", "123"},    {"", 2.34, "2.3", "2.3"},       {"ms", 0, "0 ms", "0ms"},
        {"", 2.0000000001, "2.0", "2"},  {"°C", -1.25, "-1.2°C", "-1.2°C"}, {"件", 7, "7 件", "7件"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_amount(c.unit, c.x), c.amount) << c.x << c.unit;
        EXPECT_EQ(range_value_text(c.x, c.unit), c.range) << c.x << c.unit;
    }
}

TEST(ViewLayout, GridAndMetricColumns) {
    EXPECT_EQ(grid_columns(500, 12, 160, 5), 2u);
    EXPECT_EQ(grid_columns(100, 12, 160, 5), 1u) << "never fewer than one";
    EXPECT_EQ(grid_columns(2000, 12, 160, 3), 3u) << "never more than the items";
    EXPECT_EQ(metric_columns(200), 1u);
    EXPECT_EQ(metric_columns(600), 4u);
    EXPECT_EQ(metric_columns(300), 2u);
    EXPECT_EQ(tiles_overflow(10, 300), 354.0f);
    EXPECT_EQ(tiles_overflow(2, 300), 0.0f);
}

TEST(ViewCharts, CrowdedLabelsAreSkippedAndTheReadout) {
    const std::vector<std::string> labels = {"Mon", "Tue", "", "Thu"};
    const std::vector<float> lefts = {0, 20, 40, 45};
    const std::vector<float> widths = {18, 18, 0, 18};
    EXPECT_EQ(bar_labels_drawn(lefts, widths, labels), (std::vector<bool>{true, false, false, true}));

    view_part::Bars bars;
    bars.values = {0, 0};
    bars.unit = "kg";
    EXPECT_EQ(bars_readout(bars, std::nullopt), "up to 0 kg");
    bars.values = {3, 9.5};
    bars.labels = {"a", "b"};
    bars.max = 100;
    EXPECT_EQ(bars_readout(bars, std::nullopt), "up to 9.5 kg");
    EXPECT_EQ(bars_readout(bars, 1), "9.5 kg, b");
}

TEST(PluginIcons, LookupOrder) {
    const Icon star = builtin_icon("star").value();
    const Icon own = register_custom_icon("iconplug.star", builtin_icon("bell").value());
    EXPECT_EQ(resolve_plugin_icon("iconplug", "star"), own) << "the plugin's own icon first";
    EXPECT_EQ(resolve_plugin_icon("other", "star"), star);
    EXPECT_EQ(resolve_plugin_icon("other", "iconplug.star"), own) << "a full name finds it too";
    EXPECT_EQ(resolve_action_icon("star"), star) << "actions skip the plugin's own";
    EXPECT_EQ(resolve_plugin_icon("iconplug", "no-such-icon"), builtin_icon("plugin").value());
}

TEST(ViewColors, HexThemeKeysAndPluginKeys) {
    Theme theme = Theme::base_dark();
    theme.extra["p/brand"] = Color32::rgb(1, 2, 3);
    EXPECT_EQ(view_color(theme, "p", std::string("#ff0000")), Color32::rgb(255, 0, 0));
    EXPECT_EQ(view_color(theme, "p", std::string("accent")), theme.accent);
    EXPECT_EQ(view_color(theme, "p", std::string("brand")), Color32::rgb(1, 2, 3));
    EXPECT_FALSE(view_color(theme, "q", std::string("brand")));
    EXPECT_FALSE(view_color(theme, "p", std::nullopt));
    EXPECT_EQ(view_tone("primary"), Tone::Primary);
    EXPECT_EQ(view_tone("Primary"), Tone::Plain);
}

class ViewFrames : public ::testing::Test {
protected:
    ViewFrames() : kit{theme, face} { h.gui().log_painted_text = true; }

    // Draws the part for one frame with a fresh state, as a view's host does.
    ViewRenderState frame(const ViewPart& part) {
        ViewRenderState state;
        state.base_id = make_id("test-view");
        h.frame([&] { show_view_part(kit, "p", part, state); });
        return state;
    }
    // Moves to `at`, presses and releases; what the part sent in those frames.
    ViewRenderState click(const ViewPart& part, ImVec2 at) {
        ViewRenderState all;
        auto take = [&](ViewRenderState s) {
            for (auto& a : s.actions) all.actions.push_back(a);
            for (auto& v : s.values) all.values.push_back(v);
            for (auto& c : s.commands) all.commands.push_back(c);
            all.counter = s.counter;
        };
        h.pointer_move(at);
        take(frame(part));
        h.pointer_press(at);
        take(frame(part));
        h.pointer_release(at);
        take(frame(part));
        take(frame(part));
        return all;
    }
    ImVec2 centre_of(std::string_view text) {
        auto r = h.painted_rect(text);
        EXPECT_TRUE(r) << text;
        return r ? r->GetCenter() : ImVec2();
    }

    Harness h{HarnessOptions{.screen_size = {600, 500}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
};

TEST_F(ViewFrames, RowsSendTheirTargetAndCommandOnlyWhenTheyHaveThem) {
    const ViewPart row{view_part::Row{.text = "Open inbox", .target = "open:inbox", .command = "app.sync"}};
    frame(row);
    const ViewRenderState sent = click(row, centre_of("Open inbox"));
    EXPECT_EQ(sent.actions, (std::vector<std::string>{"open:inbox"}));
    EXPECT_EQ(sent.commands, (std::vector<std::string>{"app.sync"}));

    const ViewPart inert{view_part::Row{.text = "Just a line"}};
    frame(inert);
    const ViewRenderState none = click(inert, centre_of("Just a line"));
    EXPECT_TRUE(none.actions.empty());
    EXPECT_TRUE(none.commands.empty());
}

TEST_F(ViewFrames, ChipsSendTargetColonText) {
    const ViewPart chips{view_part::Chips{{"#work", "later"}, std::string("tags")}};
    frame(chips);
    EXPECT_EQ(click(chips, centre_of("later")).actions, (std::vector<std::string>{"tags:later"}));
    const ViewPart untargeted{view_part::Chips{{"#work", "later"}, std::nullopt}};
    frame(untargeted);
    EXPECT_TRUE(click(untargeted, centre_of("later")).actions.empty());
}

TEST_F(ViewFrames, ACheckSendsItsFlippedState) {
    const ViewPart done{view_part::Check{.text = "Water the plants", .done = true, .target = "plants"}};
    frame(done);
    const ViewRenderState sent = click(done, centre_of("Water the plants"));
    ASSERT_EQ(sent.values.size(), 1u);
    EXPECT_EQ(sent.values[0].target, "plants");
    EXPECT_EQ(sent.values[0].value, PlainData(false));
}

TEST_F(ViewFrames, ButtonsSendAndStayWithinTheirRow) {
    const ViewPart button{view_part::Button{.label = std::string(300, 'w'), .target = "go"}};
    frame(button);
    const ImRect r = h.painted_rect(std::string(300, 'w')).value_or(ImRect());
    EXPECT_LE(r.Max.x, 600.5f);
    EXPECT_EQ(click(button, r.GetCenter()).actions, (std::vector<std::string>{"go"}));
}

TEST_F(ViewFrames, IdsStayTheSameFromFrameToFrame) {
    ViewPart column{view_part::Column{}};
    auto& items = std::get<view_part::Column>(column.data).items;
    items.push_back(ViewPart{view_part::Row{.text = "a", .target = "a"}});
    items.push_back(ViewPart{view_part::Chips{{"x"}, std::nullopt}});
    items.push_back(ViewPart{view_part::Button{.label = "b"}});
    const auto first = frame(column).counter;
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(frame(column).counter, first);
}

TEST_F(ViewFrames, ErrorPartsShowTheirSentence) {
    frame(parse_view(PlainData(ValueMap{{"kind", "bogus"}})));
    EXPECT_TRUE(h.painted_rect("there's no part of a view called \u201cbogus\u201d"));
}

TEST_F(ViewFrames, AFoldWithoutKeyIsRememberedByTitle) {
    const ViewPart fold = parse_view(PlainData(ValueMap{
        {"kind", "fold"}, {"title", "Details"}, {"items", ValueList{"inside"}}}));
    frame(fold);
    EXPECT_TRUE(h.painted_rect("inside"));
    click(fold, centre_of("Details"));
    EXPECT_FALSE(h.painted_rect("inside")) << "closed by the click";
    frame(fold);
    EXPECT_FALSE(h.painted_rect("inside")) << "and stays closed";
}

TEST_F(ViewFrames, MetricsTilesAndRangesDraw) {
    const ViewPart part = parse_view(PlainData(ValueList{
        ValueMap{{"kind", "range"}, {"low", 3}, {"high", 7}, {"min", 0}, {"max", 10}, {"unit", "kg"}, {"label", "Weight"}},
        ValueMap{{"kind", "metrics"}, {"items", ValueList{ValueMap{{"label", "Notes"}, {"value", 412}}}}},
    }));
    frame(part);
    EXPECT_TRUE(h.painted_rect("3kg"));
    EXPECT_TRUE(h.painted_rect("7kg"));
    EXPECT_TRUE(h.painted_rect("NOTES"));
    EXPECT_TRUE(h.painted_rect("412"));
}

}  // namespace
}  // namespace tavrik
