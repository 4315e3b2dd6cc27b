#include "ui/kit/widgets/color_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavrik {

Hsv hsv_from_color(Color c) {
    const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    const float hi = std::max({r, g, b});
    const float lo = std::min({r, g, b});
    const float d = hi - lo;
    Hsv out;
    out.v = hi;
    out.s = hi == 0.0f ? 0.0f : d / hi;
    if (d == 0.0f) {
        out.h = 0.0f;
    } else if (hi == r) {
        float sector = std::fmod((g - b) / d, 6.0f);
        if (sector < 0.0f) sector += 6.0f;
        out.h = sector / 6.0f;
    } else if (hi == g) {
        out.h = ((b - r) / d + 2.0f) / 6.0f;
    } else {
        out.h = ((r - g) / d + 4.0f) / 6.0f;
    }
    return out;
}

Color color_from_hsv(Hsv hsv) {
    float h = hsv.h - std::floor(hsv.h);
    if (!std::isfinite(h)) h = 0.0f;
    const float scaled = h * 6.0f;
    const int sector = std::clamp(static_cast<int>(std::floor(scaled)), 0, 5);
    const float f = scaled - static_cast<float>(sector);
    const float v = hsv.v, s = hsv.s;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    float r = 0, g = 0, b = 0;
    switch (sector) {
        case 0: r = v; g = t; b = p; break;
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        default: r = v; g = p; b = q; break;
    }
    auto channel = [](float x) {
        const float rounded = std::round(x * 255.0f);
        if (!(rounded > 0.0f)) return std::uint8_t{0};
        return static_cast<std::uint8_t>(std::min(rounded, 255.0f));
    };
    return Color{channel(r), channel(g), channel(b), 255};
}

std::string hex_rgb(Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

}  // namespace tavrik
