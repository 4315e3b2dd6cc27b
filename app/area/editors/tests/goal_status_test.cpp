// The demo's writing-goal item.
#include "app/area/editors/goal_status.h"

#include <gtest/gtest.h>

#include "ui/kit/paint/icon_names.h"

namespace tavrik {
namespace {

TEST(GoalStatus, CountsWordsTowardTheGoalWithoutACap) {
    StatusContext context;
    EXPECT_FALSE(demo_goal_item(context));
    for (const auto& [words, text] : {std::pair<std::size_t, const char*>{1, "1 / 500 words"}, {750, "750 / 500 words"}}) {
        context.words = words;
        const std::optional<StatusItem> item = demo_goal_item(context);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text, text);
        EXPECT_EQ(item->id, "goal");
        EXPECT_EQ(item->hint, "Words toward today's goal");
        EXPECT_EQ(item->color, "accent");
        EXPECT_EQ(item->icon, builtin_icon("bulb"));
        EXPECT_FALSE(item->command);
    }
    StatusItems store;
    add_goal_status(store, "demo");
    ASSERT_EQ(store.providers.size(), 1u);
    EXPECT_EQ(store.providers[0].plugin, "demo");
    context.words = 3;
    EXPECT_EQ(store.providers[0].provide(context)->text, "3 / 500 words");
}

}  // namespace
}  // namespace tavrik
