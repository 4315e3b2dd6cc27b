#include "ui/looks/onboarding/stroke_paths.h"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

namespace tavrik {
namespace {

constexpr float float_epsilon = 1.1920929e-7f;

float distance(ImVec2 a, ImVec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

// a + (b − a) × num / den, or a when den is too small to divide by.
ImVec2 point_along(ImVec2 a, ImVec2 b, float num, float den) {
    if (den < 0.000001f) return a;
    return ImLerp(a, b, num / den);
}

}  // namespace

Polyline trim_path(std::span<const ImVec2> points, float from, float to) {
    float total = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
    const float a = std::clamp(from, 0.0f, 1.0f) * total;
    const float b = std::clamp(to, 0.0f, 1.0f) * total;
    Polyline out;
    if (points.size() < 2 || !(b > a)) return out;

    float walked = 0.0f;
    bool started = false;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const ImVec2 p = points[i];
        const ImVec2 q = points[i + 1];
        const float s = distance(p, q);
        const float end = walked + s;
        if (!started) {
            if (end <= a) {
                walked = end;
                continue;
            }
            out.push_back(a <= walked ? p : ImLerp(p, q, (a - walked) / std::max(s, float_epsilon)));
            started = true;
        }
        out.push_back(end <= b ? q : ImLerp(p, q, (b - walked) / std::max(s, float_epsilon)));
        if (end >= b) break;
        walked = end;
    }
    return out;
}

Polyline smooth_path(std::span<const ImVec2> points, unsigned steps) {
    if (steps == 0 || points.size() < 2) return Polyline(points.begin(), points.end());
    const std::size_t n = points.size();
    Polyline out;
    out.reserve((n - 1) * steps + 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const ImVec2 p0 = points[i == 0 ? 0 : i - 1];
        const ImVec2 p1 = points[i];
        const ImVec2 p2 = points[i + 1];
        const ImVec2 p3 = points[std::min(i + 2, n - 1)];
        const float t1 = std::sqrt(std::max(distance(p0, p1), 0.0001f));
        const float t2 = t1 + std::sqrt(std::max(distance(p1, p2), 0.0001f));
        const float t3 = t2 + std::sqrt(std::max(distance(p2, p3), 0.0001f));
        for (unsigned k = 0; k < steps; ++k) {
            const float u = t1 + (static_cast<float>(k) / static_cast<float>(steps)) * (t2 - t1);
            // Barry and Goldman's pyramid of linear interpolations.
            const ImVec2 a1 = point_along(p0, p1, u, t1);
            const ImVec2 a2 = point_along(p1, p2, u - t1, t2 - t1);
            const ImVec2 a3 = point_along(p2, p3, u - t2, t3 - t2);
            const ImVec2 b1 = point_along(a1, a2, u, t2);
            const ImVec2 b2 = point_along(a2, a3, u - t1, t3 - t1);
            out.push_back(point_along(b1, b2, u - t1, t2 - t1));
        }
    }
    out.push_back(points.back());
    return out;
}

}  // namespace tavrik
