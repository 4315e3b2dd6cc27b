#pragma once
// Opaque fills that hide what was painted before them. A card, a menu or a popup paints its
// background as a convex fan of triangles in one colour at full alpha, all sampling a texel known
// to be opaque (the atlas's white pixel): every pixel whose centre lies inside it ends in that
// colour, whatever was under it. A triangle painted earlier whose box lies inside such a fill,
// under the fill's scissor, paints nothing that stays on the screen, so a frame painted in part
// can leave it out and still give the same picture.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <imgui.h>

namespace tavrik {

struct PaintBatches;

// A texel that samples as fully opaque: the texture (as PaintBatch::texture names it) and its UV.
struct OpaqueTexel {
    std::uintptr_t texture = 0;
    ImVec2 uv{};
    friend bool operator==(const OpaqueTexel&, const OpaqueTexel&) = default;
};

// An opaque fill: the batch that paints it and a rectangle, in points, inside its fan and its
// scissor, where it paints over every pixel.
struct Occluder {
    std::size_t batch = 0;
    ImVec4 rect{};
};

// The opaque fills that open the frame's lists and reach `reach` (points) over at least
// `least_side` points each way, in paint order.
std::vector<Occluder> find_occluders(const PaintBatches& frame, const OpaqueTexel& opaque, const ImVec4& reach,
                                     float least_side);

// The rectangles `margin` points inside the fills that batches after `batch` paint over
// `reach`: a triangle of `batch` whose box lies inside one leaves no pixel of its own.
void covers_after(const std::vector<Occluder>& occluders, std::size_t batch, const ImVec4& reach, float margin,
                  std::vector<ImVec4>& out);

// Whether a triangle lies inside one of the rectangles; one with a point not a number doesn't.
inline bool inside_any(const std::vector<ImVec4>& covers, ImVec2 p, ImVec2 q, ImVec2 r) {
    const auto in = [](const ImVec4& c, ImVec2 v) { return v.x >= c.x && v.y >= c.y && v.x <= c.z && v.y <= c.w; };
    for (const ImVec4& c : covers)
        if (in(c, p) && in(c, q) && in(c, r)) return true;
    return false;
}

}  // namespace tavrik
