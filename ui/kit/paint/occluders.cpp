#include "ui/kit/paint/occluders.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/kit/paint/damage.h"

namespace tavrik {
namespace {

// A window paints its background, and a card its fill after its shadow, before what lies on it:
// only the start of each list is looked at, which keeps the search short in a list of text.
constexpr std::uint32_t kLeadingTriangles = 256;

bool opaque_vertex(const ImDrawVert& v, const OpaqueTexel& opaque) {
    return ((v.col >> IM_COL32_A_SHIFT) & 0xFFu) == 0xFFu && v.uv.x == opaque.uv.x && v.uv.y == opaque.uv.y;
}

// The points of a scissor's pixels, exactly: every pixel centre inside lies inside it.
ImVec4 scissor_points(const PaintGeometry& g, const PixelRect& r) {
    const float kx = static_cast<float>(g.width) / g.display_size.x;
    const float ky = static_cast<float>(g.height) / g.display_size.y;
    const float h = static_cast<float>(g.height);
    return {static_cast<float>(r.x0) / kx + g.display_pos.x, (h - static_cast<float>(r.y1)) / ky + g.display_pos.y,
            static_cast<float>(r.x1) / kx + g.display_pos.x, (h - static_cast<float>(r.y0)) / ky + g.display_pos.y};
}

ImVec4 cut(const ImVec4& a, const ImVec4& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

bool at_least(const ImVec4& r, float side) { return r.z - r.x >= side && r.w - r.y >= side; }

// The polygon of a fan's triangles `t` to `u` when it is one simple convex shape painted opaque:
// its outline without repeated points, and the way it turns.
std::optional<float> opaque_convex_fan(const PaintBatch& b, std::uint32_t t, std::uint32_t u, const OpaqueTexel& opaque,
                                       std::vector<ImVec2>& polygon) {
    polygon.clear();
    const auto add = [&](ImDrawIdx k) {
        const ImDrawVert& v = b.vertices[k];
        if (!opaque_vertex(v, opaque) || !std::isfinite(v.pos.x) || !std::isfinite(v.pos.y)) return false;
        if (polygon.empty() || polygon.back().x != v.pos.x || polygon.back().y != v.pos.y) polygon.push_back(v.pos);
        return true;
    };
    if (!add(b.indices[3 * std::size_t(t)]) || !add(b.indices[3 * std::size_t(t) + 1])) return std::nullopt;
    for (std::uint32_t s = t; s < u; ++s)
        if (!add(b.indices[3 * std::size_t(s) + 2])) return std::nullopt;
    if (polygon.size() > 1 && polygon.back().x == polygon.front().x && polygon.back().y == polygon.front().y)
        polygon.pop_back();
    const std::size_t n = polygon.size();
    if (n < 3) return std::nullopt;
    // Every corner turns the same way and none turns back, and the outline goes round once: its
    // edges head up, then down, once each (a star, or an outline wound twice, turns the same way).
    float sign = 0.0f, first_dy = 0.0f, last_dy = 0.0f;
    int turns_of_heading = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const ImVec2 a = polygon[(i + n - 1) % n], p = polygon[i], c = polygon[(i + 1) % n];
        const ImVec2 e(p.x - a.x, p.y - a.y), f(c.x - p.x, c.y - p.y);
        const float turn = e.x * f.y - e.y * f.x;
        if (turn == 0.0f && e.x * f.x + e.y * f.y < 0.0f) return std::nullopt;
        if (turn != 0.0f) {
            if (sign == 0.0f) sign = turn > 0.0f ? 1.0f : -1.0f;
            else if (turn * sign < 0.0f) return std::nullopt;
        }
        if (e.y == 0.0f) continue;
        if (first_dy == 0.0f) first_dy = e.y;
        else if ((e.y > 0.0f) != (last_dy > 0.0f)) ++turns_of_heading;
        last_dy = e.y;
    }
    if ((first_dy > 0.0f) != (last_dy > 0.0f)) ++turns_of_heading;
    if (sign == 0.0f || turns_of_heading != 2) return std::nullopt;
    return sign;
}

// A box inside a convex polygon: its bounding box shrunk the same on every side, just enough to
// bring each corner, moving along its diagonal, inside every edge; none when no shrink does.
std::optional<ImVec4> inner_box(const std::vector<ImVec2>& polygon, float sign) {
    ImVec4 box(polygon[0].x, polygon[0].y, polygon[0].x, polygon[0].y);
    for (const ImVec2& p : polygon) box = {std::min(box.x, p.x), std::min(box.y, p.y), std::max(box.z, p.x), std::max(box.w, p.y)};
    float least = 0.0f, most = std::min(box.z - box.x, box.w - box.y) * 0.5f;
    const ImVec2 corners[4] = {{box.x, box.y}, {box.z, box.y}, {box.x, box.w}, {box.z, box.w}};
    const ImVec2 inward[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const ImVec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const ImVec2 e(b.x - a.x, b.y - a.y);
        for (int k = 0; k < 4; ++k) {
            // Inside the edge where sign * cross(e, point - a) >= 0: at + by * shrink >= 0.
            const float at = sign * (e.x * (corners[k].y - a.y) - e.y * (corners[k].x - a.x));
            const float by = sign * (e.x * inward[k].y - e.y * inward[k].x);
            if (by > 0.0f) least = std::max(least, -at / by);
            else if (by < 0.0f) most = std::min(most, at / -by);
            else if (at < 0.0f) return std::nullopt;
        }
    }
    if (!(least <= most)) return std::nullopt;
    return ImVec4(box.x + least, box.y + least, box.z - least, box.w - least);
}

}  // namespace

std::vector<Occluder> find_occluders(const PaintBatches& frame, const OpaqueTexel& opaque, const ImVec4& reach,
                                     float least_side) {
    std::vector<Occluder> out;
    std::vector<ImVec2> polygon;
    std::uint32_t list = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t looked = 0;  // triangles of the list looked at
    for (std::size_t i = 0; i < frame.batches.size(); ++i) {
        const PaintBatch& b = frame.batches[i];
        if (b.list != list) list = b.list, looked = 0;
        const std::uint32_t lead = std::min(b.triangles, kLeadingTriangles - std::min(looked, kLeadingTriangles));
        looked += b.triangles;
        if (lead == 0 || b.texture != opaque.texture) continue;
        const ImVec4 clip = scissor_points(frame.geometry, b.scissor);
        if (!at_least(cut(clip, reach), least_side)) continue;
        // A fan: each triangle after the first shares its first corner and starts where the one
        // before ended, as convex fills and rectangles are written.
        for (std::uint32_t t = 0; t < lead;) {
            const ImDrawIdx* first = b.indices + 3 * std::size_t(t);
            if (!opaque_vertex(b.vertices[first[0]], opaque)) {
                ++t;
                continue;
            }
            ImDrawIdx last = first[2];
            std::uint32_t u = t + 1;
            for (; u < b.triangles; ++u) {
                const ImDrawIdx* next = b.indices + 3 * std::size_t(u);
                if (next[0] != first[0] || next[1] != last) break;
                last = next[2];
            }
            if (u - t >= 2) {
                if (const std::optional<float> sign = opaque_convex_fan(b, t, u, opaque, polygon)) {
                    if (const std::optional<ImVec4> box = inner_box(polygon, *sign)) {
                        const ImVec4 covered = cut(*box, clip);
                        if (at_least(cut(covered, reach), least_side)) out.push_back({i, covered});
                    }
                }
            }
            t = u;
        }
    }
    return out;
}

void covers_after(const std::vector<Occluder>& occluders, std::size_t batch, const ImVec4& reach, float margin,
                  std::vector<ImVec4>& out) {
    out.clear();
    for (const Occluder& o : occluders) {
        if (o.batch <= batch) continue;
        const ImVec4 c(o.rect.x + margin, o.rect.y + margin, o.rect.z - margin, o.rect.w - margin);
        if (c.x < c.z && c.y < c.w && c.x < reach.z && c.z > reach.x && c.y < reach.w && c.w > reach.y) out.push_back(c);
    }
}

}  // namespace tavrik
