#pragma once
// Points on the curved pieces of built-in icons. Each step appends to the painter's list, in
// order of i over the inclusive range the painter gives (an empty range when first > last);
// angles are in radians unless the name says otherwise.

#include <functional>
#include <optional>
#include <vector>

#include <imgui.h>

namespace tavrik {

struct ArcRange {
    int first = 0;
    int last = 0;  // inclusive
};

// 49 candidates on a full turn around `centre` (i = 0 to 48, angle a + (i / 48 − 1/2) × 2π,
// so the first and last are the same point); the first one `accepts` takes, or none.
std::optional<ImVec2> circle_point_where(ImVec2 centre, float radius, float a,
                                         const std::function<bool(ImVec2)>& accepts);

// Angle a0 + (a1 − a0) × i / 12 on a circle at (bx, by) of radius r in icon units, mapped onto
// the target by origin + point × scale.
void arc_points_12(std::vector<ImVec2>& points, ImVec2 origin, float scale, ImVec2 b, float r, float a0, float a1,
                   ArcRange range);
// Angle a0 + (a1 − a0) × i / 8.
void arc_points_8(std::vector<ImVec2>& points, ImVec2 centre, float r, float a0, float a1, ArcRange range);
// Angle a0 + (a1 − a0) × i / 28, in degrees.
void arc_points_degrees(std::vector<ImVec2>& points, ImVec2 centre, float r, float a0_degrees, float a1_degrees,
                        ArcRange range);
// The bell's dome: angle π + i × π / 20, from the left end over the top to the right for 0 to 20.
void bell_dome_points(std::vector<ImVec2>& points, ImVec2 centre, float r, ArcRange range);
// The question mark's hook with the painter's unit u: angle π + i × (5π / 4) / 10 around
// (cx, cy − 1.8u), radius 2.3u, starting at its left end.
void question_hook_points(std::vector<ImVec2>& points, ImVec2 c, float u, ArcRange range);

}  // namespace tavrik
