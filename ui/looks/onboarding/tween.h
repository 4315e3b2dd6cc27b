#pragma once
// Timing rules of the scripted scenes: clamped progress, easings, the caret blink and colour
// mixing. Every scene is a pure function of its time through these.

#include <algorithm>
#include <cmath>

#include "ui/kit/paint/color32.h"

namespace tavrik::tween {

// (t − start) / duration, kept within 0 and 1.
inline float progress(double t, double start, double duration) {
    if (!(duration > 0.0)) return t >= start ? 1.0f : 0.0f;
    return static_cast<float>(std::clamp((t - start) / duration, 0.0, 1.0));
}

inline float ease_out_cubic(float p) {
    p = std::clamp(p, 0.0f, 1.0f);
    const float u = 1.0f - p;
    return 1.0f - u * u * u;
}

inline float smoothstep(float p) {
    p = std::clamp(p, 0.0f, 1.0f);
    return p * p * (3.0f - 2.0f * p);
}

// The eased progress of a step that starts at `start` and lasts `duration`.
inline float e(double t, double start, double duration) { return ease_out_cubic(progress(t, start, duration)); }

// A caret is lit for 0.3 s of every 0.5 s.
inline bool caret_lit(double t) { return 2.0 * t - std::floor(2.0 * t) < 0.6; }

// Every channel a + (b − a) × f, rounded half away from zero and kept within 0 and 255.
inline Color32 mix(Color32 a, Color32 b, float f) {
    auto ch = [f](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::clamp(std::round(x + (y - x) * f), 0.0f, 255.0f));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

}  // namespace tavrik::tween
