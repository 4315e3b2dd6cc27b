// The poses a drawn icon's motions give its shapes over time.

#include "ui/views/view_parts/icon_drawing.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace tavrik::icon_drawing {
namespace {

TEST(IconDrawings, Poses) {
    const Motion drift{motion::Drift{{10, 0}}, 1.0f, 0.0f};
    const MotionPose at = motion_pose(drift, 0.8);
    EXPECT_NEAR(at.shift.x, 8.0f, 1e-4f);
    EXPECT_NEAR(at.alpha, 0.5f, 1e-4f);
    EXPECT_EQ(motion_pose(Motion{motion::Spin{{4, 4}}, 2.0f, 1.0f}, 0.5).angle, 0.0f) << "rest before the delay";
    EXPECT_NEAR(motion_pose(Motion{motion::Spin{{4, 4}}, 2.0f, 0.0f}, 0.5).angle, std::numbers::pi_v<float> / 2, 1e-5f);
    EXPECT_EQ(motion_pose(Motion{motion::Blink{}, 1.0f, 0.0f}, 0.9).alpha, 0.0f);
    EXPECT_NEAR(motion_pose(Motion{motion::Fade{0.2f}, 2.0f, 0.0f}, 1.0).alpha, 0.2f, 1e-5f);
    EXPECT_NEAR(motion_pose(Motion{motion::Bob{{0, 4}}, 2.0f, 0.0f}, 1.0).shift.y, 4.0f, 1e-5f);

    Keys bounce;
    bounce.repeat = Repeat::Bounce;
    bounce.grow = {{0, 1, Ease::Linear}, {2, 3, Ease::Linear}};
    const Motion keyed{bounce, 2.0f, 0.0f};
    EXPECT_NEAR(motion_pose(keyed, 1.0).scale, 2.0f, 1e-5f);
    EXPECT_NEAR(motion_pose(keyed, 2.0).scale, 3.0f, 1e-5f);
    EXPECT_NEAR(motion_pose(keyed, 3.0).scale, 2.0f, 1e-5f) << "and back";
    EXPECT_NEAR(motion_pose(keyed, 4.0).scale, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace tavrik::icon_drawing
