#pragma once
// The motions of the shapes a plugin's script draws into an icon's 16 by 16 box, and the pose a
// motion gives a shape at a moment. Drawings are read and checked by the script side's reader
// (core/view_data/drawing.h); this is only what painting them needs.

#include <optional>
#include <variant>
#include <vector>

#include "ui/views/view_parts/enter_motion.h"

namespace tavrik::icon_drawing {

enum class Repeat : std::uint8_t { Once, Loop, Bounce };

struct Keys {
    Point2 origin{8, 8};
    std::vector<PairTrackKey> shift;
    std::vector<TrackKey> turn, grow, alpha, trace;
    Repeat repeat = Repeat::Loop;
};

namespace motion {
struct Spin {
    Point2 origin;
};
struct Sway {
    Point2 origin;
    float angle = 0.0f;
};
struct Pulse {
    Point2 origin;
    float amount = 0.0f;
};
struct Bob {
    Point2 by;
};
struct Drift {
    Point2 by;
};
struct Fade {
    float low = 0.0f;
};
struct Blink {};
}  // namespace motion
using MotionKind = std::variant<motion::Spin, motion::Sway, motion::Pulse, motion::Bob, motion::Drift, motion::Fade,
                                motion::Blink, Keys>;

struct Motion {
    MotionKind kind;
    float period = 1.0f;
    float delay = 0.0f;
};

// What a motion gives a shape at one moment; the default is the rest pose.
struct MotionPose {
    Point2 origin{8, 8};
    Point2 shift{0, 0};
    float angle = 0.0f;
    float scale = 1.0f;
    float alpha = 1.0f;
    float trace = 1.0f;
};

// The pose at t seconds on the icon's clock.
MotionPose motion_pose(const Motion& motion, double t);
MotionPose keys_pose(const Keys& keys, double x);

}  // namespace tavrik::icon_drawing
