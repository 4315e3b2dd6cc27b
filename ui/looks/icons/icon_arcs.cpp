#include "ui/looks/icons/icon_arcs.h"

#include <cmath>
#include <numbers>

namespace tavrik {
namespace {

constexpr double kPi = std::numbers::pi;

ImVec2 on_circle(ImVec2 c, double r, double angle) {
    return ImVec2(static_cast<float>(c.x + r * std::cos(angle)), static_cast<float>(c.y + r * std::sin(angle)));
}

template <typename AngleOf>
void append(std::vector<ImVec2>& points, ImVec2 c, double r, ArcRange range, AngleOf angle_of) {
    for (int i = range.first; i <= range.last; ++i) points.push_back(on_circle(c, r, angle_of(static_cast<double>(i))));
}

}  // namespace

std::optional<ImVec2> circle_point_where(ImVec2 centre, float radius, float a,
                                         const std::function<bool(ImVec2)>& accepts) {
    for (int i = 0; i <= 48; ++i) {
        const ImVec2 p = on_circle(centre, radius, a + (static_cast<double>(i) / 48.0 - 0.5) * 2.0 * kPi);
        if (accepts(p)) return p;
    }
    return std::nullopt;
}

void arc_points_12(std::vector<ImVec2>& points, ImVec2 origin, float scale, ImVec2 b, float r, float a0, float a1,
                   ArcRange range) {
    for (int i = range.first; i <= range.last; ++i) {
        const double angle = a0 + (a1 - a0) * static_cast<double>(i) / 12.0;
        const ImVec2 p = on_circle(b, r, angle);
        points.push_back(ImVec2(origin.x + p.x * scale, origin.y + p.y * scale));
    }
}

void arc_points_8(std::vector<ImVec2>& points, ImVec2 centre, float r, float a0, float a1, ArcRange range) {
    append(points, centre, r, range, [&](double i) { return a0 + (a1 - a0) * i / 8.0; });
}

void arc_points_degrees(std::vector<ImVec2>& points, ImVec2 centre, float r, float a0_degrees, float a1_degrees,
                        ArcRange range) {
    append(points, centre, r, range,
           [&](double i) { return (a0_degrees + (a1_degrees - a0_degrees) * i / 28.0) * kPi / 180.0; });
}

void bell_dome_points(std::vector<ImVec2>& points, ImVec2 centre, float r, ArcRange range) {
    append(points, centre, r, range, [](double i) { return kPi + i * kPi / 20.0; });
}

void question_hook_points(std::vector<ImVec2>& points, ImVec2 c, float u, ArcRange range) {
    append(points, ImVec2(c.x, c.y - 1.8f * u), 2.3 * u, range, [](double i) { return kPi + i * (5.0 * kPi / 4.0) / 10.0; });
}

}  // namespace tavrik
