#include "ui/kit/paint/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/kit/paint/discarded_paint.h"

namespace tavrik {
namespace {

CornerRadii clamp_radii(const ImRect& r, CornerRadii radii) {
    float limit = std::max(0.0f, std::min(r.GetWidth(), r.GetHeight()) * 0.5f);
    auto c = [limit](float v) { return std::clamp(v, 0.0f, limit); };
    return {c(radii.nw), c(radii.ne), c(radii.sw), c(radii.se)};
}

// The angle each quarter circle starts at, clockwise from the east, in screen coordinates.
constexpr float kQuarterStart[4] = {0.0f, IM_PI * 0.5f, IM_PI, IM_PI * 1.5f};

float corner_angle(int quarter, int i, int segments) {
    return kQuarterStart[quarter] + (IM_PI * 0.5f) * static_cast<float>(i) / static_cast<float>(segments);
}

// The cosine and sine of every corner point's angle for the usual segment counts, made once: a
// frame of many rounded rectangles otherwise spent a fifth of its time on them.
constexpr int kTabledSegments = 16;
using CornerTable = std::array<std::array<std::vector<ImVec2>, 4>, kTabledSegments + 1>;

const CornerTable& corner_table() {
    static const CornerTable table = [] {
        CornerTable t;
        for (int segments = 1; segments <= kTabledSegments; ++segments)
            for (int q = 0; q < 4; ++q)
                for (int i = 0; i <= segments; ++i) {
                    float a = corner_angle(q, i, segments);
                    t[segments][q].emplace_back(std::cos(a), std::sin(a));
                }
        return t;
    }();
    return table;
}

// A corner's points: `segments` + 1 on its arc, or `segments` + 1 copies of the corner itself
// when its radius is 0, so that two outlines made with the same counts pair point for point.
void add_corner(std::vector<ImVec2>& out, ImVec2 center, float radius, int quarter, int segments) {
    if (radius <= 0.0f) {
        out.insert(out.end(), static_cast<std::size_t>(std::max(segments, 0) + 1), center);
        return;
    }
    if (segments >= 1 && segments <= kTabledSegments) {
        for (const ImVec2& u : corner_table()[segments][quarter])
            out.emplace_back(center.x + u.x * radius, center.y + u.y * radius);
        return;
    }
    for (int i = 0; i <= segments; ++i) {
        float a = corner_angle(quarter, i, segments);
        out.emplace_back(center.x + std::cos(a) * radius, center.y + std::sin(a) * radius);
    }
}

// Corners in path order: nw, ne, se, sw.
using CornerSegments = std::array<int, 4>;

// The path with the given (already limited) radii and each corner's count of segments.
std::vector<ImVec2> corner_path(const ImRect& rect, CornerRadii r, const CornerSegments& segments) {
    std::vector<ImVec2> out;
    out.reserve(static_cast<std::size_t>(segments[0] + segments[1] + segments[2] + segments[3] + 4));
    add_corner(out, ImVec2(rect.Min.x + r.nw, rect.Min.y + r.nw), r.nw, 2, segments[0]);
    add_corner(out, ImVec2(rect.Max.x - r.ne, rect.Min.y + r.ne), r.ne, 3, segments[1]);
    add_corner(out, ImVec2(rect.Max.x - r.se, rect.Max.y - r.se), r.se, 0, segments[2]);
    add_corner(out, ImVec2(rect.Min.x + r.sw, rect.Max.y - r.sw), r.sw, 1, segments[3]);
    return out;
}

CornerSegments segments_for(CornerRadii r) {
    return {corner_segments(r.nw), corner_segments(r.ne), corner_segments(r.se), corner_segments(r.sw)};
}

// Two outlines of one band, point for point: each corner with the segments its outer radius
// needs (the outer is the larger).
void band_paths(const ImRect& inner, CornerRadii inner_r, const ImRect& outer, CornerRadii outer_r,
                std::vector<ImVec2>& inner_path, std::vector<ImVec2>& outer_path) {
    outer_r = clamp_radii(outer, outer_r);
    inner_r = clamp_radii(inner, inner_r);
    const CornerSegments segments = segments_for(outer_r);
    inner_path = corner_path(inner, inner_r, segments);
    outer_path = corner_path(outer, outer_r, segments);
}

// Fills a convex polygon (a fan from its first point) with one colour per vertex.
void fill_convex(ImDrawList* dl, const std::vector<ImVec2>& pts, ImU32 col) {
    if (pts.size() < 3) return;
    auto n = static_cast<int>(pts.size());
    dl->PrimReserve((n - 2) * 3, n);
    ImVec2 uv = dl->_Data->TexUvWhitePixel;
    auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (const ImVec2& p : pts) dl->PrimWriteVtx(p, uv, col);
    for (int i = 2; i < n; ++i) {
        dl->PrimWriteIdx(base);
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i - 1));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    }
}

// A band between two outlines with the same number of points.
void fill_band(ImDrawList* dl, const std::vector<ImVec2>& inner, ImU32 inner_col,
               const std::vector<ImVec2>& outer, ImU32 outer_col) {
    auto n = static_cast<int>(inner.size());
    if (n < 2 || outer.size() != inner.size()) return;
    dl->PrimReserve(n * 6, n * 2);
    ImVec2 uv = dl->_Data->TexUvWhitePixel;
    auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (int i = 0; i < n; ++i) {
        dl->PrimWriteVtx(inner[i], uv, inner_col);
        dl->PrimWriteVtx(outer[i], uv, outer_col);
    }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        auto a = static_cast<ImDrawIdx>(base + 2 * i), b = static_cast<ImDrawIdx>(base + 2 * i + 1);
        auto c = static_cast<ImDrawIdx>(base + 2 * j), d = static_cast<ImDrawIdx>(base + 2 * j + 1);
        dl->PrimWriteIdx(a);
        dl->PrimWriteIdx(b);
        dl->PrimWriteIdx(d);
        dl->PrimWriteIdx(a);
        dl->PrimWriteIdx(d);
        dl->PrimWriteIdx(c);
    }
}

ImRect expanded(const ImRect& r, float by) { return ImRect(r.Min - ImVec2(by, by), r.Max + ImVec2(by, by)); }

CornerRadii grown(CornerRadii radii, float by) {
    auto g = [by](float v) { return std::max(0.0f, v + by); };
    return {g(radii.nw), g(radii.ne), g(radii.sw), g(radii.se)};
}

bool square(CornerRadii r) { return !(r.nw > 0.0f) && !(r.ne > 0.0f) && !(r.se > 0.0f) && !(r.sw > 0.0f); }

}  // namespace

int corner_segments(float radius) {
    if (!(radius > 0.0f)) return 0;
    constexpr float kMostError = 0.2f;
    constexpr int kMostSegments = 8;
    if (radius <= kMostError) return 1;
    // The widest angle a chord may span: its middle then lies kMostError inside the arc.
    const float step = 2.0f * std::acos(1.0f - kMostError / radius);
    return std::clamp(static_cast<int>(std::ceil(IM_PI * 0.5f / step)), 1, kMostSegments);
}

std::vector<ImVec2> rounded_rect_path(const ImRect& rect, CornerRadii radii, int segments) {
    const CornerRadii r = clamp_radii(rect, radii);
    if (segments <= 0) return corner_path(rect, r, segments_for(r));
    auto own = [segments](float v) { return v > 0.0f ? segments : 0; };
    return corner_path(rect, r, {own(r.nw), own(r.ne), own(r.se), own(r.sw)});
}

void fill_rect(ImDrawList* dl, const ImRect& rect, CornerRadii radii, Color32 fill) {
    if (fill.a == 0 || rect.GetWidth() <= 0 || rect.GetHeight() <= 0 || paint_discarded(dl)) return;
    if (square(radii)) {
        // The same two triangles as the path's, with no path made.
        dl->PrimReserve(6, 4);
        dl->PrimRect(rect.Min, rect.Max, fill.to_imgui());
        return;
    }
    fill_convex(dl, rounded_rect_path(rect, radii), fill.to_imgui());
}

void stroke_rect_inside(ImDrawList* dl, const ImRect& rect, CornerRadii radii, float width, Color32 color) {
    if (width <= 0 || color.a == 0 || paint_discarded(dl)) return;
    ImRect inner = expanded(rect, -width);
    if (inner.GetWidth() <= 0 || inner.GetHeight() <= 0) {
        fill_rect(dl, rect, radii, color);
        return;
    }
    CornerRadii outer_r = clamp_radii(rect, radii);
    // The inner outline follows the outer one at a constant distance.
    std::vector<ImVec2> inner_path, outer;
    band_paths(inner, grown(outer_r, -width), rect, outer_r, inner_path, outer);
    ImU32 col = color.to_imgui();
    fill_band(dl, inner_path, col, outer, col);
}

void paint_shadow(ImDrawList* dl, const ImRect& rect, CornerRadii radii, const Shadow& shadow) {
    if (shadow.color.a == 0 || paint_discarded(dl)) return;
    ImRect base = expanded(rect, shadow.spread);
    base.Translate(ImVec2(shadow.offset_x, shadow.offset_y));
    CornerRadii base_r = grown(clamp_radii(rect, radii), shadow.spread);
    ImU32 col = shadow.color.to_imgui();
    if (shadow.blur == 0) {
        fill_convex(dl, rounded_rect_path(base, base_r), col);
        return;
    }
    // The edge fades over `blur` points centred on the shape's outline.
    float half = shadow.blur * 0.5f;
    float shrink = std::min(half, std::min(base.GetWidth(), base.GetHeight()) * 0.5f);
    ImRect inner = expanded(base, -shrink);
    ImRect outer = expanded(base, half);
    std::vector<ImVec2> inner_path, outer_path;
    band_paths(inner, grown(base_r, -shrink), outer, grown(base_r, half), inner_path, outer_path);
    ImU32 clear = col & ~IM_COL32_A_MASK;
    fill_convex(dl, inner_path, col);
    fill_band(dl, inner_path, col, outer_path, clear);
}

void paint_mesh(ImDrawList* dl, const TriangleMesh& mesh) {
    if (mesh.indices.empty() || mesh.positions.empty() || paint_discarded(dl)) return;
    auto nv = static_cast<int>(mesh.positions.size());
    dl->PrimReserve(static_cast<int>(mesh.indices.size()), nv);
    ImVec2 uv = dl->_Data->TexUvWhitePixel;
    auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (int i = 0; i < nv; ++i) dl->PrimWriteVtx(mesh.positions[i], uv, mesh.colors[i].to_imgui());
    for (std::uint32_t idx : mesh.indices) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + idx));
}

void fade_painted(ImDrawList* dl, int first_vertex, float opacity) {
    if (opacity >= 1.0f) return;
    opacity = std::max(0.0f, opacity);
    for (int i = std::max(0, first_vertex); i < dl->VtxBuffer.Size; ++i) {
        ImU32& col = dl->VtxBuffer[i].col;
        const auto a = static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xFF);
        const auto faded = static_cast<ImU32>(std::lround(a * opacity));
        col = (col & ~IM_COL32_A_MASK) | (faded << IM_COL32_A_SHIFT);
    }
}

}  // namespace tavrik
