#pragma once
// Eased animations of a bool (0 to 1) and of a value, driven by the context's clock.

#include <cstdint>

namespace tavrik {

enum class Easing : std::uint8_t { Linear, CubicOut, CubicInOut };

float ease(Easing easing, float t);

// A bool moving between 0 and 1 at 1/duration per second; a new target starts from wherever
// the animation stands.
struct BoolAnimation {
    bool target = false;
    float start_value = 0.0f;
    double start_time = 0.0;

    float progress(double now, float duration) const;
};

// A value moving linearly (before easing) from `from` to `to` over `duration` seconds.
struct ValueAnimation {
    float from = 0.0f;
    float to = 0.0f;
    double start_time = 0.0;
    float duration = 0.0f;

    float fraction(double now) const;
};

}  // namespace tavrik
