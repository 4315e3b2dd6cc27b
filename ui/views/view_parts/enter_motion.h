#pragma once
// The arithmetic of plugin motion (the easing curves are core/view_data/ease.h's): the way a
// part of a view comes in when first drawn, and keyframe tracks a script gives as lists of [time, value].
// Everything is in 32-bit floats, so the same curve gives the same numbers everywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/value/value.h"
#include "core/view_data/ease.h"
#include "shared/result.h"

namespace tavrik {

struct EnterMotion {
    enum class Kind : std::uint8_t { Fade, Rise, Slide, Pop };
    Kind kind = Kind::Rise;
    float delay = 0.0f;   // seconds, 0..5
    float span = 0.3f;    // seconds, 0.05..2
    Ease ease = Ease::Out;
    float stagger = 0.0f;  // seconds between a column's children, 0..1
    friend bool operator==(const EnterMotion&, const EnterMotion&) = default;
};

// Reads a part object's "stagger" and "enter": no motion, a motion, or the sentence saying
// what is wrong with them.
Result<std::optional<EnterMotion>> parse_enter(const ValueMap& part);

struct TrackKey {
    float at = 0.0f;
    float value = 0.0f;
    Ease ease = Ease::Out;  // of the stretch that ends here
    friend bool operator==(const TrackKey&, const TrackKey&) = default;
};
struct PairTrackKey {
    float at = 0.0f;
    float x = 0.0f, y = 0.0f;
    Ease ease = Ease::Out;
    friend bool operator==(const PairTrackKey&, const PairTrackKey&) = default;
};
struct Point2 {
    float x = 0.0f, y = 0.0f;
    friend bool operator==(const Point2&, const Point2&) = default;
};

// A track's value at time t; nothing for an empty track.
std::optional<float> keyframe_value(const std::vector<TrackKey>& track, float t);
std::optional<Point2> keyframe_value(const std::vector<PairTrackKey>& track, float t);

}  // namespace tavrik
