#include "ui/views/view_parts/icon_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shared/overloaded.h"

namespace tavrik::icon_drawing {
namespace {

template <typename K>
float last_time(const std::vector<K>& track, float end) {
    return track.empty() ? end : std::max(end, track.back().at);
}

float keys_end(const Keys& keys) {
    float end = 0.0f;
    end = last_time(keys.shift, end);
    end = last_time(keys.turn, end);
    end = last_time(keys.grow, end);
    end = last_time(keys.alpha, end);
    end = last_time(keys.trace, end);
    return end;
}

}  // namespace

MotionPose keys_pose(const Keys& keys, double x) {
    MotionPose pose;
    pose.origin = keys.origin;
    const double end = keys_end(keys);
    double w = 0.0;
    if (x > 0.0 && end > 0.0) {
        switch (keys.repeat) {
            case Repeat::Once: w = std::min(x, end); break;
            case Repeat::Loop: w = std::fmod(x, end); break;
            case Repeat::Bounce:
                w = std::fmod(x, 2.0 * end);
                if (w > end) w = 2.0 * end - w;
                break;
        }
    }
    const float t = static_cast<float>(w);
    if (auto shift = keyframe_value(keys.shift, t)) pose.shift = *shift;
    if (auto turn = keyframe_value(keys.turn, t)) pose.angle = *turn;
    if (auto grow = keyframe_value(keys.grow, t)) pose.scale = *grow;
    if (auto alpha = keyframe_value(keys.alpha, t)) pose.alpha = *alpha;
    if (auto trace = keyframe_value(keys.trace, t)) pose.trace = *trace;
    return pose;
}

MotionPose motion_pose(const Motion& motion, double t) {
    const double x = t - motion.delay;
    if (x <= 0.0) return {};
    if (const Keys* keys = std::get_if<Keys>(&motion.kind)) return keys_pose(*keys, x);
    const double cycles = x / motion.period;
    const float p = static_cast<float>(cycles - std::floor(cycles));
    const float a = 2.0f * std::numbers::pi_v<float> * p;
    MotionPose pose;
    std::visit(Overloaded{
                   [&](const motion::Spin& m) {
                       pose.origin = m.origin;
                       pose.angle = a;
                   },
                   [&](const motion::Sway& m) {
                       pose.origin = m.origin;
                       pose.angle = std::sin(a) * m.angle;
                   },
                   [&](const motion::Pulse& m) {
                       pose.origin = m.origin;
                       pose.scale = 1.0f + std::sin(a) * m.amount;
                   },
                   [&](const motion::Bob& m) {
                       const float f = 0.5f - 0.5f * std::cos(a);
                       pose.shift = {m.by.x * f, m.by.y * f};
                   },
                   [&](const motion::Drift& m) {
                       pose.shift = {m.by.x * p, m.by.y * p};
                       pose.alpha = p < 0.6f ? 1.0f : (1.0f - p) / 0.4f;
                   },
                   [&](const motion::Fade& m) { pose.alpha = m.low + (0.5f * std::cos(a) + 0.5f) * (1.0f - m.low); },
                   [&](const motion::Blink&) { pose.alpha = p < 0.88f ? 1.0f : 0.0f; },
                   [&](const Keys&) {},
               },
               motion.kind);
    return pose;
}

}  // namespace tavrik::icon_drawing
