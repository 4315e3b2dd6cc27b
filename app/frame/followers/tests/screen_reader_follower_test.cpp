// The accessibility output switched by the screen_reader setting and a client's asking.

#include <gtest/gtest.h>

#include "app/frame/followers/screen_reader_follower.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

TEST(ScreenReaderFollower, SwitchesOnlyOnTheFramesTheRulesName) {
    App app;
    app.settings.screen_reader = true;
    EXPECT_EQ(follow_screen_reader(app, false), std::nullopt);  // nobody asked yet
    EXPECT_EQ(follow_screen_reader(app, true), std::nullopt);   // asked, setting on: stays
    EXPECT_TRUE(app.a11y_seen);

    app.settings.screen_reader = false;
    EXPECT_EQ(follow_screen_reader(app, true), std::optional<bool>(false));
    EXPECT_EQ(follow_screen_reader(app, false), std::nullopt);

    // Turned on again while no client asks: back on once, in the frame it changed.
    app.settings.screen_reader = true;
    EXPECT_EQ(follow_screen_reader(app, false), std::optional<bool>(true));
    EXPECT_EQ(follow_screen_reader(app, false), std::nullopt);
}

TEST(ScreenReaderFollower, NeverSwitchesOnBeforeAClientAsked) {
    App app;
    app.settings.screen_reader = false;
    follow_screen_reader(app, false);
    app.settings.screen_reader = true;
    EXPECT_EQ(follow_screen_reader(app, false), std::nullopt);
}

}  // namespace
}  // namespace tavrik
