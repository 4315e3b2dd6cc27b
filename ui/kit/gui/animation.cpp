#include "ui/kit/gui/animation.h"

#include <algorithm>

namespace tavrik {

float ease(Easing easing, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (easing) {
    case Easing::Linear: return t;
    case Easing::CubicOut: {
        float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Easing::CubicInOut:
        if (t < 0.5f) return 4.0f * t * t * t;
        {
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u / 2.0f;
        }
    }
    return t;
}

float BoolAnimation::progress(double now, float duration) const {
    float goal = target ? 1.0f : 0.0f;
    if (duration <= 0.0f) return goal;
    float moved = static_cast<float>((now - start_time) / duration);
    moved = std::max(moved, 0.0f);
    return target ? std::min(1.0f, start_value + moved) : std::max(0.0f, start_value - moved);
}

float ValueAnimation::fraction(double now) const {
    if (duration <= 0.0f) return 1.0f;
    return std::clamp(static_cast<float>((now - start_time) / duration), 0.0f, 1.0f);
}

}  // namespace tavrik
