#pragma once
// Easing curves and the motions of a script-drawn shape, read from the plain data a plugin
// script gives (a motion object made by `canvas::spin`, `canvas::keys` …) and checked against
// the limits an icon's motion keeps to. Scripts, the icon registry and the plugin views all
// read motions here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value/value.h"
#include "core/view_data/ease.h"
#include "shared/result.h"

namespace tavrik::view_data {

enum class MotionKind : std::uint8_t { Spin, Sway, Pulse, Bob, Drift, Fade, Blink, Keys };
enum class MotionRepeat : std::uint8_t { Once, Loop, Bounce };

// One key of a track: at `time` seconds the track reaches `x` (and `y`, for shift), eased on
// the way there by `ease`.
struct MotionKey {
    float time = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    Ease ease = Ease::Out;
};

struct MotionTracks {
    std::vector<MotionKey> shift, turn, grow, alpha, trace;
    MotionRepeat repeat = MotionRepeat::Loop;
    std::size_t key_count() const { return shift.size() + turn.size() + grow.size() + alpha.size() + trace.size(); }
};

struct Motion {
    MotionKind kind = MotionKind::Spin;
    float period = 0.0f;  // seconds; for keys the latest key time
    float delay = 0.0f;
    float origin_x = 8.0f, origin_y = 8.0f;  // spin, sway, pulse, keys
    float angle = 0.0f;                      // sway, radians
    float amount = 0.0f;                     // pulse
    float by_x = 0.0f, by_y = 0.0f;          // bob, drift
    float low = 0.0f;                        // fade
    MotionTracks keys;                       // keys
};

std::string_view motion_kind_name(MotionKind kind);

// A motion object as a `Motion`, or why it isn't one.
Result<Motion> parse_motion(const PlainData& data);
// The limits a motion keeps to: periods 0.2 to 60 seconds, delays up to 60, origins in the
// icon's box; keys 1 to 64 of them, in time order, each within its range.
Result<void> check_motion(const Motion& motion);

// The most keys one keys motion holds over its five tracks.
inline constexpr std::size_t MAX_MOTION_KEYS = 64;

}  // namespace tavrik::view_data
