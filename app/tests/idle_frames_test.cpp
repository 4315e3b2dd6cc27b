// A still window draws nothing: once what is open has stopped moving, the frame loop is asked for
// no frame, or for one no sooner than the moment something is due to change.

#include <gtest/gtest.h>

#include <optional>

#include "app/area/onboarding.h"
#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/settings_stage.h"
#include "app/process/area_state/pending_dialog.h"
#include "app/tests/app_fixture.h"
#include "ui/shell/notices/notice_center.h"

namespace tavrik {
namespace {

struct IdleFrames : AppFixture {
    // Frames as the window runs them: one a display frame later while the last asked for one at
    // once, else one at the moment it asked for. Stops at the first frame that asks for none, or
    // for none within `still` seconds, and gives its time; none when that never came in `limit`.
    std::optional<double> run_until_still(double still, double limit) {
        double t = h.time();
        const double end = t + limit;
        while (t < end) {
            h.set_time(t);
            run_frame();
            const std::optional<double> wants = h.last_output().repaint_after;
            if (!wants || *wants >= still) return t;
            t += std::max(*wants, 1.0 / 60.0);
        }
        return std::nullopt;
    }
};

// The tour draws while its page moves and its automatic advance is pending, so that the dots
// show the time; paused, it asks for nothing, and neither do the overlays over it.
TEST_F(IdleFrames, ThePausedTourWithEveryOverlayOpenAsksForNoFrameForTwoSeconds) {
    build();
    settle();
    app->settings.caret_blink = false;
    open_settings_window(*app);
    open_palette(*app);
    (void)post_notice(app->notices.sender, Notice::info("Synced"));
    app->pending_dialog = dialog_kind::CouldntSaveBeforeQuit{.errors = {"The disk is full."}};
    app->welcome_tour_started = h.time();
    run_frame();
    ASSERT_TRUE(app->onboarding && app->onboarding->stage.tour);
    app->onboarding->stage.tour->page = 3;
    app->onboarding->stage.tour->paused = true;

    const std::optional<double> still = run_until_still(2.0, 30.0);
    ASSERT_TRUE(still.has_value()) << "the window kept asking for frames";
    ASSERT_TRUE(app->onboarding->stage.tour.has_value());
    EXPECT_EQ(app->onboarding->stage.tour->page, 3u);
    EXPECT_TRUE(app->onboarding->stage.tour->paused);
    EXPECT_TRUE(app->palette.has_value());
    EXPECT_TRUE(app->pending_dialog.has_value());
}

// The sidebar's rename field, whose keys the open overlays above would take.
TEST_F(IdleFrames, TheRenameFieldAsksForNoFrameForTwoSeconds) {
    build();
    settle();
    app->settings.caret_blink = false;
    SidebarState& sidebar = regions_state(*app).sidebar;
    sidebar.rename_target = (vault / "Welcome.md").string();
    sidebar.rename_text = "Welcome";
    EXPECT_TRUE(run_until_still(2.0, 30.0).has_value()) << "the window kept asking for frames";
    EXPECT_TRUE(sidebar.rename_target.has_value());
}

}  // namespace
}  // namespace tavrik
