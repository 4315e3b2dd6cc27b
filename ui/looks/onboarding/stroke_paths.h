#pragma once
// Strokes drawn in part and hand-drawn curves: the piece of a polyline between two fractions of
// its length, and a centripetal Catmull-Rom curve through a polyline's points.

#include <span>
#include <vector>

#include <imgui.h>

namespace tavrik {

using Polyline = std::vector<ImVec2>;

// The part of `points` between the fractions `from` and `to` of its length (each kept within 0
// and 1): the point at `from`, every vertex strictly between, and the point at `to`. Empty when
// there are fewer than two points or `to` is not beyond `from`.
Polyline trim_path(std::span<const ImVec2> points, float from, float to);

// A smooth curve through every point: `steps` points per segment, then the last point, so
// (n − 1) × steps + 1 points. Fewer than two points, or no steps, give the points back.
Polyline smooth_path(std::span<const ImVec2> points, unsigned steps);

}  // namespace tavrik
