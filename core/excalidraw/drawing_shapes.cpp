#include "core/excalidraw/drawing_shapes.h"

#include <algorithm>
#include <cmath>

#include "core/excalidraw/element_edits.h"
#include "shared/color.h"

namespace tavrik {
namespace {

using drawing_shape::Fill;
using drawing_shape::Picture;
using drawing_shape::Stroke;
using drawing_shape::Text;

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

std::optional<std::pair<float, float>> dash_of(const DrawingElement& e) {
    if (e.strokeStyle == "dashed") return std::pair{e.strokeWidth + 8.0f, e.strokeWidth + 8.0f};
    if (e.strokeStyle == "dotted") return std::pair{1.5f, e.strokeWidth + 6.0f};
    return std::nullopt;
}

float opacity_of(const DrawingElement& e) { return e.opacity / 100.0f; }
int passes_of(const DrawingElement& e) { return e.roughness <= 0.0f ? 1 : 2; }

// Joins the rough segments of consecutive points: the first whole, then all but the first
// point of each later one.
std::vector<DrawingPoint> rough_polyline(const std::vector<DrawingPoint>& pts, bool closed, ShapeRng& rng, float r) {
    std::vector<DrawingPoint> line;
    const std::size_t n = pts.size();
    const std::size_t segments = closed ? n : (n == 0 ? 0 : n - 1);
    for (std::size_t i = 0; i < segments; ++i) {
        const std::vector<DrawingPoint> seg = rough_segment(pts[i], pts[(i + 1) % n], rng, r);
        line.insert(line.end(), seg.begin() + (i == 0 ? 0 : 1), seg.end());
    }
    return line;
}

Stroke outline_stroke(std::vector<DrawingPoint> points, const DrawingElement& e) {
    return Stroke{std::move(points), e.strokeColor, dash_of(e), e.strokeWidth, opacity_of(e)};
}

DrawingPoint rotated(DrawingPoint p, float cx, float cy, float c, float s) {
    return {cx + (p.x - cx) * c - (p.y - cy) * s, cy + (p.x - cx) * s + (p.y - cy) * c};
}

void rotate_shapes(std::vector<DrawingShape>& out, std::size_t from, float angle, float cx, float cy) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (std::size_t i = from; i < out.size(); ++i) {
        if (auto* stroke = std::get_if<Stroke>(&out[i])) {
            for (DrawingPoint& p : stroke->points) p = rotated(p, cx, cy, c, s);
        } else if (auto* fill = std::get_if<Fill>(&out[i])) {
            for (DrawingPoint& p : fill->points) p = rotated(p, cx, cy, c, s);
        } else if (auto* text = std::get_if<Text>(&out[i])) {
            const DrawingPoint a = rotated({text->x, text->y}, cx, cy, c, s);
            text->x = a.x;
            text->y = a.y;
        }
    }
}

std::vector<DrawingPoint> rectangle_outline(const DrawingElement& e, const ElementBox& b) {
    if (!e.rounded) return {{b.min_x, b.min_y}, {b.max_x, b.min_y}, {b.max_x, b.max_y}, {b.min_x, b.max_y}};
    const float w = b.max_x - b.min_x, h = b.max_y - b.min_y;
    const float rr = std::min(std::min(w, h) * 0.25f, 32.0f);
    std::vector<DrawingPoint> pts;
    corner_arc(pts, rr, b.max_x - rr, b.min_y + rr, -kPi / 2);
    corner_arc(pts, rr, b.max_x - rr, b.max_y - rr, 0.0f);
    corner_arc(pts, rr, b.min_x + rr, b.max_y - rr, kPi / 2);
    corner_arc(pts, rr, b.min_x + rr, b.min_y + rr, kPi);
    return pts;
}

void ellipse_shapes(const DrawingElement& e, const ElementBox& b, ShapeRng& rng, std::vector<DrawingShape>& out) {
    const float w = b.max_x - b.min_x, h = b.max_y - b.min_y;
    const float rx = w / 2, ry = h / 2;
    const int n = static_cast<int>(std::clamp((w + h) / 6.0f, 24.0f, 96.0f));
    const std::vector<DrawingPoint> pts = ellipse_points(n, b.min_x + rx, rx, b.min_y + ry, ry, 0, n);
    fill_shapes(pts, e, rng, out);
    const float j = e.roughness * 1.4f;
    for (int pass = 0; pass < passes_of(e); ++pass) {
        std::vector<DrawingPoint> ring = pts;
        for (DrawingPoint& p : ring) {
            const float d1 = rng.signed_next();
            const float d2 = rng.signed_next();
            p.x += d1 * j;
            p.y += d2 * j;
        }
        ring.push_back(ring.front());
        out.push_back(outline_stroke(std::move(ring), e));
    }
}

void linear_shapes(const DrawingElement& e, ShapeRng& rng, std::vector<DrawingShape>& out) {
    std::vector<DrawingPoint> pts;
    pts.reserve(e.points.size());
    for (const DrawingPoint& p : e.points) pts.push_back({e.x + p.x, e.y + p.y});
    if (pts.size() < 2) return;
    if (e.kind == ElementKind::line && pts.size() != 2 && pts.front() == pts.back()) fill_shapes(pts, e, rng, out);
    for (int pass = 0; pass < passes_of(e); ++pass) out.push_back(outline_stroke(rough_polyline(pts, false, rng, e.roughness), e));
    const std::size_t n = pts.size();
    if (e.endArrowhead) arrowhead_shapes(*e.endArrowhead, pts[n - 1], pts[n - 2], e, out);
    if (e.startArrowhead) arrowhead_shapes(*e.startArrowhead, pts[0], pts[1], e, out);
}

}  // namespace

float ShapeRng::next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(state_ >> 40) / 16777216.0f;
}

std::vector<DrawingPoint> rough_segment(DrawingPoint p0, DrawingPoint p1, ShapeRng& rng, float r) {
    if (r <= 0.0f) return {p0, p1};
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    const float l2 = dx * dx + dy * dy;
    const float l = std::sqrt(l2);
    const float off = r * std::clamp(r * l * 0.01f, 0.4f, 2.5f);
    const float bow = r * l * 0.004f;
    const float nx = l2 > 0.0f ? -dy / l : 0.0f;
    const float ny = l2 > 0.0f ? dx / l : 0.0f;
    float s[8];
    for (float& v : s) v = rng.signed_next();
    return {{p0.x + s[2] * off, p0.y + s[3] * off},
            {(p0.x + p1.x) / 2 + bow * nx * s[0] * 6 + s[4] * off, (p0.y + p1.y) / 2 + bow * ny * s[1] * 6 + s[5] * off},
            {p1.x + s[6] * off, p1.y + s[7] * off}};
}

void outline_strokes(const std::vector<DrawingPoint>& outline, const DrawingElement& e, ShapeRng& rng,
                     std::vector<DrawingShape>& out) {
    for (int pass = 0; pass < passes_of(e); ++pass) out.push_back(outline_stroke(rough_polyline(outline, true, rng, e.roughness), e));
}

void fill_shapes(const std::vector<DrawingPoint>& outline, const DrawingElement& e, ShapeRng& rng,
                 std::vector<DrawingShape>& out) {
    if (e.backgroundColor == "transparent" || e.backgroundColor.empty() || outline.size() < 3) return;
    if (e.fillStyle == "solid") {
        out.push_back(Fill{outline, e.backgroundColor, opacity_of(e)});
        return;
    }
    const float gap = std::max(e.strokeWidth * 4.0f, 4.0f);
    const float line_width = std::max(e.strokeWidth * 0.5f, 1.0f);
    const float hachure_roughness = e.roughness * 0.6f;
    std::vector<float> directions = {-0.715f};
    if (e.fillStyle == "cross-hatch") directions.push_back(0.855f);
    const std::size_t n = outline.size();
    std::vector<DrawingPoint> turned(n);
    std::vector<float> crossings;
    for (float a : directions) {
        const float s = std::sin(a), c = std::cos(a);
        float lo = INFINITY, hi = -INFINITY;
        for (std::size_t i = 0; i < n; ++i) {
            turned[i] = {c * outline[i].x + s * outline[i].y, c * outline[i].y - s * outline[i].x};
            lo = std::min(lo, turned[i].y);
            hi = std::max(hi, turned[i].y);
        }
        std::vector<std::pair<DrawingPoint, DrawingPoint>> segments;
        // Turned points beyond the float range, or a gap too small to move y, give no lines.
        if (!std::isfinite(lo) || !std::isfinite(hi)) continue;
        for (float y = lo + gap / 2; y < hi; y += gap) {
            if (segments.size() >= 4000 || y + gap == y) break;
            crossings.clear();
            for (std::size_t i = 0; i < n; ++i) {
                const DrawingPoint p = turned[i], q = turned[(i + 1) % n];
                if ((p.y <= y && y < q.y) || (q.y <= y && y < p.y))
                    crossings.push_back(p.x + (q.x - p.x) * ((y - p.y) / (q.y - p.y)));
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
                const auto back = [&](float x) { return DrawingPoint{c * x - s * y, s * x + c * y}; };
                segments.emplace_back(back(crossings[k]), back(crossings[k + 1]));
            }
        }
        for (const auto& [p0, p1] : segments)
            out.push_back(Stroke{rough_segment(p0, p1, rng, hachure_roughness), e.backgroundColor, std::nullopt,
                                 line_width, opacity_of(e)});
    }
}

void arrowhead_shapes(std::string_view word, DrawingPoint tip, DrawingPoint from, const DrawingElement& e,
                      std::vector<DrawingShape>& out) {
    const float dx = tip.x - from.x, dy = tip.y - from.y;
    const float l = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
    const float ux = dx / l, uy = dy / l;
    const float size = std::max(std::min(e.strokeWidth * 3.0f + 12.0f, l * 0.6f), 6.0f);
    constexpr float kCos = 0.90044713f, kSin = 0.43496552f;
    const DrawingPoint wing_a{tip.x - size * (ux * kCos - uy * kSin), tip.y - size * (ux * kSin + uy * kCos)};
    const DrawingPoint wing_b{tip.x - size * (ux * kCos + uy * kSin), tip.y - size * (-ux * kSin + uy * kCos)};
    const float opacity = opacity_of(e);
    if (word == "bar") {
        out.push_back(Stroke{{{tip.x - uy * size / 2, tip.y + ux * size / 2}, {tip.x + uy * size / 2, tip.y - ux * size / 2}},
                             e.strokeColor, dash_of(e), e.strokeWidth, opacity});
    } else if (word == "dot" || word == "circle") {
        out.push_back(Fill{ellipse_points(16, tip.x, size / 3, tip.y, size / 3, 0, 16), e.strokeColor, opacity});
    } else if (word == "circle_outline") {
        std::vector<DrawingPoint> ring = ellipse_points(16, tip.x, size / 3, tip.y, size / 3, 0, 16);
        ring.push_back(ring.front());
        out.push_back(Stroke{std::move(ring), e.strokeColor, dash_of(e), e.strokeWidth, opacity});
    } else if (word == "triangle") {
        out.push_back(Fill{{tip, wing_a, wing_b}, e.strokeColor, opacity});
    } else {
        out.push_back(Stroke{{wing_a, tip, wing_b}, e.strokeColor, dash_of(e), e.strokeWidth, opacity});
    }
}

void corner_arc(std::vector<DrawingPoint>& out, float radius, float cx, float cy, float start) {
    for (int k = 0; k <= 4; ++k) {
        const float t = start + static_cast<float>(k) * kPi / 8;
        out.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
    }
}

std::vector<DrawingPoint> ellipse_points(int n, float cx, float rx, float cy, float ry, int first, int end) {
    std::vector<DrawingPoint> out;
    for (int i = first; i < end; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
        out.push_back({cx + std::cos(a) * rx, cy + std::sin(a) * ry});
    }
    return out;
}

void element_shapes(const DrawingElement& e, std::vector<DrawingShape>& out) {
    ShapeRng rng(e.seed);
    const std::size_t from = out.size();
    const ElementBox b = element_bounds(e);
    for (float v : {e.fontSize, e.strokeWidth, e.angle, b.min_x, b.min_y, b.max_x, b.max_y})
        if (!std::isfinite(v)) return;
    const float cx = (b.min_x + b.max_x) / 2, cy = (b.min_y + b.max_y) / 2;
    switch (e.kind) {
        case ElementKind::diamond: {
            const std::vector<DrawingPoint> pts = {{cx, b.min_y}, {b.max_x, cy}, {cx, b.max_y}, {b.min_x, cy}};
            fill_shapes(pts, e, rng, out);
            outline_strokes(pts, e, rng, out);
            break;
        }
        case ElementKind::ellipse:
            ellipse_shapes(e, b, rng, out);
            break;
        case ElementKind::arrow:
        case ElementKind::line:
            linear_shapes(e, rng, out);
            break;
        case ElementKind::freedraw: {
            if (e.points.empty()) break;
            std::vector<DrawingPoint> pts;
            for (const DrawingPoint& p : e.points) pts.push_back({e.x + p.x, e.y + p.y});
            out.push_back(Stroke{std::move(pts), e.strokeColor, std::nullopt, e.strokeWidth * 1.6f, opacity_of(e)});
            break;
        }
        case ElementKind::text: {
            const float x = e.textAlign == "right" ? b.max_x : e.textAlign == "center" ? cx : b.min_x;
            out.push_back(Text{drawing_text_lines(e.text), e.textAlign, e.strokeColor, x, b.min_y, e.fontSize, e.fontFamily,
                               opacity_of(e)});
            break;
        }
        case ElementKind::image: {
            auto it = e.extra.find("fileId");
            std::string file = it != e.extra.end() && it->second.is_string() ? it->second.get<std::string>() : "";
            out.push_back(Picture{std::move(file), {b.min_x, b.min_y}, {b.max_x, b.max_y}, opacity_of(e)});
            break;
        }
        case ElementKind::rectangle:
        case ElementKind::other: {
            const std::vector<DrawingPoint> pts = rectangle_outline(e, b);
            fill_shapes(pts, e, rng, out);
            outline_strokes(pts, e, rng, out);
            break;
        }
    }
    if (e.angle != 0.0f) rotate_shapes(out, from, e.angle, cx, cy);
}

std::string dark_color(std::string_view color) {
    if (color.empty() || color.front() != '#') return std::string(color);
    const std::optional<Color> parsed = parse_color(color.substr(1));
    if (!parsed) return std::string(color);
    const auto invert = [](std::uint8_t byte) {
        const float c = static_cast<float>(byte) / 255.0f;
        return c + (1.0f - 2.0f * c) * 0.93f;
    };
    const float r = invert(parsed->r), g = invert(parsed->g), b = invert(parsed->b);
    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
    const float i = 0.596f * r - 0.274f * g - 0.322f * b;
    const float q = 0.211f * r - 0.523f * g + 0.312f * b;
    const float out[3] = {y - 0.956f * i - 0.621f * q, y + 0.272f * i + 0.647f * q, y + 1.106f * i - 1.703f * q};
    Color c;
    std::uint8_t* channels[3] = {&c.r, &c.g, &c.b};
    for (int k = 0; k < 3; ++k) *channels[k] = static_cast<std::uint8_t>(std::round(std::clamp(out[k], 0.0f, 1.0f) * 255.0f));
    return format_color(c);
}

}  // namespace tavrik
