#pragma once
// Shapes beyond ImGui's own: rectangles with four corner radii, fills and inside strokes,
// blurred drop shadows, triangle meshes with per-vertex colours, and fading what a list has
// painted. Colours are premultiplied Color32.

#include <cstdint>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/paint/color32.h"

namespace tavrik {

struct CornerRadii {
    float nw = 0, ne = 0, sw = 0, se = 0;
    static constexpr CornerRadii same(float r) { return {r, r, r, r}; }
    friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

struct Shadow {
    std::int8_t offset_x = 0;
    std::int8_t offset_y = 0;
    std::uint8_t blur = 0;
    std::uint8_t spread = 0;
    Color32 color{};
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

// The segments of a quarter circle of this radius (0 for none): enough that no chord strays
// from the arc by more than a fifth of a unit, and at most 8.
int corner_segments(float radius);

// The outline of a rounded rectangle, clockwise from the top-left corner's start. Radii are
// limited to half the shorter side. Each rounded corner has `segments_per_corner` segments, or
// corner_segments of its radius for 0; a square corner is one point.
std::vector<ImVec2> rounded_rect_path(const ImRect& rect, CornerRadii radii, int segments_per_corner = 0);

void fill_rect(ImDrawList* dl, const ImRect& rect, CornerRadii radii, Color32 fill);
// A stroke lying wholly inside the rectangle.
void stroke_rect_inside(ImDrawList* dl, const ImRect& rect, CornerRadii radii, float width, Color32 color);
// The shape moved by the offset, grown by the spread and faded out over `blur` points.
void paint_shadow(ImDrawList* dl, const ImRect& rect, CornerRadii radii, const Shadow& shadow);

struct TriangleMesh {
    std::vector<ImVec2> positions;
    std::vector<Color32> colors;
    std::vector<std::uint32_t> indices;
    void vertex(ImVec2 pos, Color32 color) {
        positions.push_back(pos);
        colors.push_back(color);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
};
void paint_mesh(ImDrawList* dl, const TriangleMesh& mesh);

// A uniform scale about the origin, then a move: p' = p * scale + translation.
struct LayerTransform {
    ImVec2 translation{0, 0};
    float scale = 1.0f;
};
// Multiplies the alpha of everything painted into `dl` from vertex `first_vertex` on.
void fade_painted(ImDrawList* dl, int first_vertex, float opacity);

}  // namespace tavrik
