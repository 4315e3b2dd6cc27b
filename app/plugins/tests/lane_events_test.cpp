#include "app/plugins/lane_events.h"

#include <gtest/gtest.h>

#include "app/process/area_state/dialog_hosts.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

struct Heard {
    std::string plugin, target;
    Value action;
};

// Takes the first `room` actions and refuses the rest.
class RecordingPlugins final : public PluginHost {
public:
    std::vector<Heard> heard;
    std::size_t room = 100;
    Result<void> queue_view_action(App&, std::string_view plugin, std::string_view target,
                                   const Value& action) override {
        if (heard.size() == room) return make_error("the script stopped");
        heard.push_back({std::string(plugin), std::string(target), action});
        return {};
    }
};

TEST(LaneEvents, EachEventReachesThePluginUnderTheTarget) {
    App app;
    auto plugins = std::make_shared<RecordingPlugins>();
    app.dialog_hosts.plugins = plugins;
    const std::vector<LaneEvent> events = {lane_event::Move{0, 2, 1, 0}, lane_event::Tick{1, 3},
                                           lane_event::Click{2, 0}, lane_event::Add{1, "Buy milk"}};
    Result<std::size_t> sent = deliver_lane_events(app, "tasks", "board", events);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, 4u);
    ASSERT_EQ(plugins->heard.size(), 4u);
    for (const Heard& h : plugins->heard) {
        EXPECT_EQ(h.plugin, "tasks");
        EXPECT_EQ(h.target, "board");
    }
    EXPECT_EQ(plugins->heard[0].action,
              Value(ValueMap{{"action", "move"}, {"lane", 0}, {"card", 2}, {"to_lane", 1}, {"to_card", 0}}));
    EXPECT_EQ(plugins->heard[1].action, Value(ValueMap{{"action", "tick"}, {"lane", 1}, {"card", 3}}));
    EXPECT_EQ(plugins->heard[2].action, Value(ValueMap{{"action", "click"}, {"lane", 2}, {"card", 0}}));
    EXPECT_EQ(plugins->heard[3].action, Value(ValueMap{{"action", "add"}, {"lane", 1}, {"text", "Buy milk"}}));

    // Without a target nobody hears them.
    plugins->heard.clear();
    sent = deliver_lane_events(app, "tasks", std::nullopt, events);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, 0u);
    EXPECT_TRUE(plugins->heard.empty());

    // A refusal stops the rest and is handed back.
    plugins->room = 1;
    sent = deliver_lane_events(app, "tasks", "board", events);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "the script stopped");
    EXPECT_EQ(plugins->heard.size(), 1u);
}

TEST(LaneEvents, WithoutAPluginHostTheSeamSaysSo) {
    App app;
    const std::vector<LaneEvent> events = {lane_event::Click{0, 0}};
    Result<std::size_t> sent = deliver_lane_events(app, "tasks", "board", events);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "Plugins aren't in this build");
}

}  // namespace
}  // namespace tavrik
