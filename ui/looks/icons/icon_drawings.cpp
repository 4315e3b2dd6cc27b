#include "ui/looks/icons/icon_drawings.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <vector>

#include "ui/looks/icons/icon_outlines.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {
namespace {

constexpr Color32 none = Color32::transparent();

float side_of(const ImRect& r) { return std::min(r.Max.x - r.Min.x, r.Max.y - r.Min.y); }
float rad(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

struct Grid {
    ImVec2 c;
    float u;
    ImVec2 at(float x, float y) const { return ImVec2(c.x + (x - 8.0f) * u, c.y + (y - 8.0f) * u); }
    ImVec2 at(ImVec2 p) const { return at(p.x, p.y); }
};

ImVec2 centre_of(const ImRect& r) { return ImVec2((r.Min.x + r.Max.x) / 2.0f, (r.Min.y + r.Max.y) / 2.0f); }
Grid scaled(const ImRect& r) { return {centre_of(r), std::min(side_of(r), 20.0f) / 16.0f}; }
Grid scaled26(const ImRect& r) { return {centre_of(r), std::min(side_of(r), 26.0f) / 16.0f}; }
Grid fixed(const ImRect& r) { return {centre_of(r), 1.0f}; }

// Whole-point corner radii from k grid units.
float rounded_radius(float k, float u) { return std::clamp(std::round(k * u), 0.0f, 255.0f); }
float truncated_radius(float k, float u) { return std::clamp(std::trunc(k * u), 0.0f, 255.0f); }

// Grid points of a circle arc, end points included.
std::vector<ImVec2> arc(float cx, float cy, float r, float from_deg, float to_deg, int points) {
    std::vector<ImVec2> out;
    out.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        const float a = rad(from_deg + (to_deg - from_deg) * static_cast<float>(i) / static_cast<float>(points - 1));
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return out;
}

// Pixel-crisp placement: a stroke of nominal width w is n whole device pixels.
struct Crisp {
    float p;
    int pixels(float w) const { return std::max(static_cast<int>(std::round(w * p)), 1); }
    float snap(float v, int n) const {
        return n % 2 != 0 ? (std::floor(v * p) + 0.5f) / p : std::round(v * p) / p;
    }
};

struct Draw {
    IconCanvas& cv;
    Grid g;
    Color32 t;

    void line(float x1, float y1, float x2, float y2, float w) const { line(x1, y1, x2, y2, w, t); }
    void line(float x1, float y1, float x2, float y2, float w, Color32 col) const {
        cv.line(g.at(x1, y1), g.at(x2, y2), w, col);
    }
    void path(std::initializer_list<ImVec2> pts, float w, bool closed = false,
              std::optional<Color32> col = std::nullopt) const {
        path(std::vector<ImVec2>(pts), w, closed, col);
    }
    void path(std::vector<ImVec2> pts, float w, bool closed = false, std::optional<Color32> col = std::nullopt) const {
        for (ImVec2& q : pts) q = g.at(q);
        cv.path(pts, closed, w, col.value_or(t), none);
    }
    void filled(std::initializer_list<ImVec2> pts) const {
        std::vector<ImVec2> v(pts);
        for (ImVec2& q : v) q = g.at(q);
        cv.path(v, true, 0.0f, none, t);
    }
    void ring(float x, float y, float r, float w) const { cv.ring(g.at(x, y), r * g.u, w, t); }
    void dot(float x, float y, float r) const { cv.dot(g.at(x, y), r * g.u, t); }
    void box(float x0, float y0, float x1, float y1, CornerRadii radii, float w) const {
        cv.box(ImRect(g.at(x0, y0), g.at(x1, y1)), radii, w, t);
    }
    void bar(float x0, float y0, float x1, float y1, CornerRadii radii, Color32 col) const {
        cv.bar(ImRect(g.at(x0, y0), g.at(x1, y1)), radii, col);
    }
    void glyphs(const char* text, float size, float x, float y) const { cv.glyphs(text, size, g.at(x, y), t); }
};

// ---- pixel-crisp drawings

void draw_plus(IconCanvas& cv, const ImRect& r, Color32 t) {
    const Crisp k{cv.pixels_per_point()};
    const int n = k.pixels(1.4f);
    const ImVec2 c = centre_of(r);
    const float cx = k.snap(c.x, n), cy = k.snap(c.y, n);
    int arm = static_cast<int>(std::round(0.48f * std::min(side_of(r), 26.0f) * k.p));
    if ((arm - n) % 2 != 0) ++arm;
    const float h = static_cast<float>(arm) / (2.0f * k.p), th = static_cast<float>(n) / (2.0f * k.p);
    cv.bar(ImRect(cx - h, cy - th, cx + h, cy + th), {}, t);
    cv.bar(ImRect(cx - th, cy - h, cx + th, cy - th), {}, t);
    cv.bar(ImRect(cx - th, cy + th, cx + th, cy + h), {}, t);
}

void draw_minus(IconCanvas& cv, const ImRect& r, Color32 t) {
    const Crisp k{cv.pixels_per_point()};
    const int n = k.pixels(1.4f);
    const ImVec2 c = centre_of(r);
    const float cy = k.snap(c.y, n);
    const float h = std::round(0.48f * std::min(side_of(r), 26.0f) * k.p) / (2.0f * k.p);
    const float th = static_cast<float>(n) / (2.0f * k.p);
    cv.bar(ImRect(c.x - h, cy - th, c.x + h, cy + th), {}, t);
}

void draw_info(IconCanvas& cv, const ImRect& r, Color32 t) {
    const Crisp k{cv.pixels_per_point()};
    const int n = k.pixels(1.3f);
    const ImVec2 c0 = centre_of(r);
    const ImVec2 c(k.snap(c0.x, n), k.snap(c0.y, n));
    const float w = static_cast<float>(n) / k.p;
    cv.ring(c, 6.5f, 1.2f, t);
    cv.bar(ImRect(c.x - w / 2.0f, c.y - 0.9f, c.x + w / 2.0f, c.y + 4.0f), {}, t);
    const float dot = std::max(0.75f * w, 0.9f);
    cv.dot(ImVec2(c.x, c.y - 4.0f + dot), dot, t);
}

// Fixed drawings placed from a centre on the pixel grid, stroked n / p wide.
Draw crisp_fixed(IconCanvas& cv, const ImRect& r, Color32 t, float nominal, float& width, bool always_odd = false) {
    const Crisp k{cv.pixels_per_point()};
    const int n = k.pixels(nominal);
    const ImVec2 c0 = centre_of(r);
    const int placement = always_odd ? 1 : n;
    width = static_cast<float>(n) / k.p;
    return Draw{cv, Grid{ImVec2(k.snap(c0.x, placement), k.snap(c0.y, placement)), 1.0f}, t};
}

void draw_new_note(IconCanvas& cv, const ImRect& r, Color32 t) {
    float w = 0;
    const Draw d = crisp_fixed(cv, r, t, 1.4f, w, true);
    d.box(2, 2, 14, 14, CornerRadii::same(3), w);
    d.line(5.2f, 8, 10.8f, 8, w);
    d.line(8, 5.2f, 8, 10.8f, w);
}

void draw_window_icon(IconKind kind, IconCanvas& cv, const ImRect& r, Color32 t) {
    float w = 0;
    const Draw d = crisp_fixed(cv, r, t, 1.2f, w);
    switch (kind) {
    case IconKind::Minimize:
        d.line(3, 8, 13, 8, w);
        break;
    case IconKind::Maximize:
        d.box(3, 3, 13, 13, CornerRadii::same(2), w);
        break;
    case IconKind::Restore:
        d.box(3, 5, 11, 13, CornerRadii::same(2), w);
        d.path({{5, 5}, {5, 3}, {13, 3}, {13, 11}, {11, 11}}, w);
        break;
    case IconKind::Fit:
        d.path({{5.2f, 2}, {2, 2}, {2, 5.2f}}, w);
        d.path({{10.8f, 2}, {14, 2}, {14, 5.2f}}, w);
        d.path({{10.8f, 14}, {14, 14}, {14, 10.8f}}, w);
        d.path({{5.2f, 14}, {2, 14}, {2, 10.8f}}, w);
        break;
    default:  // FitOut
        d.line(6.5f, 6.5f, 2.5f, 2.5f, w);
        d.path({{6, 2.5f}, {2.5f, 2.5f}, {2.5f, 6}}, w);
        d.line(9.5f, 9.5f, 13.5f, 13.5f, w);
        d.path({{10, 13.5f}, {13.5f, 13.5f}, {13.5f, 10}}, w);
        break;
    }
}

void draw_strikethrough(IconCanvas& cv, const ImRect& r, Color32 t) {
    const Draw d{cv, scaled(r), t};
    const float m = std::min(side_of(r), 20.0f);
    d.glyphs("S", 1.02f * m, 8, 8);
    const Crisp k{cv.pixels_per_point()};
    const int n = k.pixels(1.4f);
    const float y = k.snap(d.g.at(8, 8).y, n);
    cv.line(ImVec2(d.g.at(2.4f, 8).x, y), ImVec2(d.g.at(13.6f, 8).x, y), static_cast<float>(n) / k.p, t);
}

void draw_divider(IconCanvas& cv, const ImRect& r, Color32 t) {
    const Grid g = scaled(r);
    const Crisp k{cv.pixels_per_point()};
    const int thick = k.pixels(1.6f), faint = k.pixels(1.0f);
    const auto across = [&](float x0, float x1, float y, int n, Color32 col) {
        const float sy = k.snap(g.at(8, y).y, thick);
        cv.line(ImVec2(g.at(x0, y).x, sy), ImVec2(g.at(x1, y).x, sy), static_cast<float>(n) / k.p, col);
    };
    across(1.8f, 14.2f, 8, thick, t);
    across(5, 11, 3.8f, faint, t.scaled(0.3f));
    across(5, 11, 12.2f, faint, t.scaled(0.3f));
}

// ---- shared drawings

void draw_moon(const Draw& d) {
    const ImVec2 outer(7.6f, 8.4f), inner(7.6f + 2.9f, 8.4f - 2.5f);
    const float ro = 5.6f, ri = 4.6f;
    const float start = std::atan2(outer.y - inner.y, outer.x - inner.x);
    // The part of one circle that lies outside (or inside) the other, as one run of points.
    const auto part = [&](ImVec2 c, float r, ImVec2 other, float limit, bool keep_far) {
        std::vector<ImVec2> pts(48);
        std::vector<bool> keep(48);
        for (int i = 0; i < 48; ++i) {
            const float a = start + rad(7.5f * static_cast<float>(i));
            pts[i] = ImVec2(c.x + r * std::cos(a), c.y + r * std::sin(a));
            const float dist = std::hypot(pts[i].x - other.x, pts[i].y - other.y);
            keep[i] = keep_far ? dist >= limit : dist <= limit;
        }
        int first = 0;
        for (int i = 0; i < 48; ++i)
            if (!keep[i] && keep[(i + 1) % 48]) first = (i + 1) % 48;
        std::vector<ImVec2> run;
        for (int j = 0; j < 48; ++j) {
            const int i = (first + j) % 48;
            if (keep[i]) run.push_back(pts[i]);
            else if (!run.empty()) break;
        }
        return run;
    };
    d.path(part(outer, ro, inner, ri, true), 1.4f);
    d.path(part(inner, ri, outer, ro, false), 1.4f);
}

void draw_arrow_vertical(const Draw& d, bool up) {
    if (up) d.path({{3, 10.5f}, {8, 5.5f}, {13, 10.5f}}, 1.8f);
    else d.path({{3, 5.5f}, {8, 10.5f}, {13, 5.5f}}, 1.8f);
}

void draw_arrow_horizontal(const Draw& d, bool right) {
    if (right) d.path({{5.5f, 3}, {10.5f, 8}, {5.5f, 13}}, 1.8f);
    else d.path({{10.5f, 3}, {5.5f, 8}, {10.5f, 13}}, 1.8f);
}

void draw_chevron(IconCanvas& cv, ImVec2 centre, Color32 t, bool down) {
    const Draw d{cv, Grid{centre, 1.0f}, t};
    if (down) d.path({{4.8f, 6.4f}, {8, 9.6f}, {11.2f, 6.4f}}, 1.4f);
    else d.path({{6.4f, 4.8f}, {9.6f, 8}, {6.4f, 11.2f}}, 1.4f);
}

void draw_search(IconCanvas& cv, ImVec2 centre, Color32 t) {
    const Draw d{cv, Grid{centre, 1.0f}, t};
    d.ring(7, 7, 4.2f, 1.4f);
    d.line(10.2f, 10.2f, 13, 13, 1.4f);
}

void draw_folder(const Draw& d, bool open) {
    if (open) {
        d.path({{1, 14}, {1, 3}, {5.5f, 3}, {7, 4.8f}, {13.5f, 4.8f}}, 1.2f);
        d.path({{1, 14}, {3.5f, 7.2f}, {16, 7.2f}, {13.5f, 14}, {1, 14}}, 1.2f);
    } else {
        d.path({{1, 14}, {1, 3}, {5.5f, 3}, {7, 4.8f}, {15, 4.8f}}, 1.2f);
        d.path({{15, 4.8f}, {15, 14}, {1, 14}}, 1.2f);
    }
}

void draw_page(const Draw& d) {
    d.path({{3, 1.5f}, {9.5f, 1.5f}, {13, 5}, {13, 14.5f}, {3, 14.5f}, {3, 1.5f}}, 1.2f);
    d.path({{9.5f, 1.5f}, {9.5f, 5}, {13, 5}}, 1.2f);
}

void draw_file(const Draw& d) {
    draw_page(d);
    d.line(5.5f, 8, 10.5f, 8, 1.0f, d.t.scaled(0.7f));
    d.line(5.5f, 10.8f, 10.5f, 10.8f, 1.0f, d.t.scaled(0.7f));
}

void draw_file_kind(const Draw& d, int kind) {
    draw_page(d);
    const Color32 m = d.t.scaled(0.85f);
    switch (kind) {
    case 0:  // code
        d.path({{6.4f, 7.8f}, {4.6f, 9.7f}, {6.4f, 11.6f}}, 1.0f, false, m);
        d.path({{9.6f, 7.8f}, {11.4f, 9.7f}, {9.6f, 11.6f}}, 1.0f, false, m);
        d.line(8.6f, 7.5f, 7.4f, 11.9f, 1.0f, m);
        break;
    case 1:  // shell
        d.path({{5, 7.7f}, {7, 9.7f}, {5, 11.7f}}, 1.0f, false, m);
        d.line(8.2f, 11.7f, 11.2f, 11.7f, 1.0f, m);
        break;
    case 2: {  // data
        const std::vector<ImVec2> brace = {{7.2f, 7.2f}, {6.3f, 7.7f}, {6.3f, 9.1f}, {5.3f, 9.7f},
                                           {6.3f, 10.3f}, {6.3f, 11.7f}, {7.2f, 12.2f}};
        std::vector<ImVec2> mirror = brace;
        for (ImVec2& p : mirror) p.x = 16.0f - p.x;
        d.path(brace, 1.0f, false, m);
        d.path(mirror, 1.0f, false, m);
        break;
    }
    case 3:  // text
        d.line(5.3f, 7.1f, 10.7f, 7.1f, 1.0f, m);
        d.line(5.3f, 9.5f, 9.1f, 9.5f, 1.0f, m);
        d.line(5.3f, 11.9f, 10.1f, 11.9f, 1.0f, m);
        break;
    default:  // archive
        d.line(6.7f, 3.1f, 7.9f, 3.1f, 1.0f, m);
        d.line(8.1f, 4.8f, 9.3f, 4.8f, 1.0f, m);
        d.line(6.7f, 6.5f, 7.9f, 6.5f, 1.0f, m);
        d.line(8.1f, 8.2f, 9.3f, 8.2f, 1.0f, m);
        d.cv.box(ImRect(d.g.at(6.8f, 9.6f), d.g.at(9.2f, 12.2f)), CornerRadii::same(1), 1.0f, m);
        break;
    }
}

void draw_star(const Draw& d, bool filled) {
    std::vector<ImVec2> pts;
    for (int k = 0; k < 10; ++k) {
        const float a = rad(-90.0f + 36.0f * static_cast<float>(k));
        const float radius = k % 2 == 0 ? 6.4f : 2.4448f;
        pts.emplace_back(8.0f + radius * std::cos(a), 8.0f + radius * std::sin(a));
    }
    if (filled) {
        std::vector<ImVec2> rim = pts;
        for (ImVec2& p : rim) p = d.g.at(p);
        d.cv.fan(d.g.at(8, 8), rim, d.t);
    }
    d.path(pts, 1.4f, true);
}

void draw_align(const Draw& d, float a) {
    d.line(2.5f, 3.5f, 13.5f, 3.5f, 1.4f);
    d.line(2.5f + 4 * a, 6.5f, 9.5f + 4 * a, 6.5f, 1.4f);
    d.line(2.5f, 9.5f, 13.5f, 9.5f, 1.4f);
    d.line(2.5f + 4 * a, 12.5f, 9.5f + 4 * a, 12.5f, 1.4f);
}

void draw_replace(const Draw& d, bool all) {
    d.line(6.5f, 3, 14, 3, 1.4f);
    d.path({{2.5f, 3}, {2.5f, 11}, {6.8f, 11}}, 1.4f);
    d.path({{4.6f, 8.8f}, {6.8f, 11}, {4.6f, 13.2f}}, 1.4f);
    const CornerRadii radii = CornerRadii::same(rounded_radius(1.5f, d.g.u));
    if (all) {
        d.path({{9.8f, 6.5f}, {15.2f, 6.5f}, {15.2f, 12.5f}}, 1.4f);
        d.box(8, 8.5f, 13.5f, 14.5f, radii, 1.4f);
    } else {
        d.box(8.5f, 8, 14, 14, radii, 1.4f);
    }
}

void draw_code(const Draw& d, bool block) {
    if (block) {
        d.path({{6.38f, 5.9f}, {3.68f, 8}, {6.38f, 10.1f}}, 1.4f);
        d.path({{9.62f, 5.9f}, {12.32f, 8}, {9.62f, 10.1f}}, 1.4f);
        d.box(1.2f, 2.2f, 14.8f, 13.8f, CornerRadii::same(truncated_radius(2, d.g.u)), 1.2f);
    } else {
        d.path({{5.84f, 5.2f}, {2.24f, 8}, {5.84f, 10.8f}}, 1.4f);
        d.path({{10.16f, 5.2f}, {13.76f, 8}, {10.16f, 10.8f}}, 1.4f);
    }
}

void draw_letter(const Draw& d, const char* letter, float side) {
    const float m = std::min(side, 20.0f);
    const ImVec2 c = d.g.at(8, 8);
    for (float shift : {-0.024f * m, 0.024f * m, 0.0f}) d.cv.glyphs(letter, 0.8f * m, ImVec2(c.x + shift, c.y), d.t);
}

void draw_undo(const Draw& d, bool redo) {
    std::vector<ImVec2> a = {{3.5f, 6}, {9, 6}, {12, 8.6f}, {9.5f, 11.8f}, {6, 11.8f}};
    std::vector<ImVec2> b = {{6, 3.2f}, {2.8f, 6}, {6, 8.8f}};
    if (redo) {
        for (ImVec2& p : a) p.x = 16.0f - p.x;
        for (ImVec2& p : b) p.x = 16.0f - p.x;
    }
    d.path(a, 1.4f);
    d.path(b, 1.4f);
}

void draw_link(const Draw& d) {
    const auto capsule = [&](ImVec2 a, ImVec2 b) {
        std::vector<ImVec2> pts = arc(a.x, a.y, 2.5f, 225, 405, 9);
        std::vector<ImVec2> second = arc(b.x, b.y, 2.5f, 45, 225, 9);
        pts.insert(pts.end(), second.begin(), second.end());
        d.path(pts, 1.4f, true);
    };
    capsule({7.79f, 8.21f}, {4.82f, 11.18f});
    capsule({11.18f, 4.82f}, {8.21f, 7.79f});
}

void draw_graph(const Draw& d) {
    const ImVec2 a(3.5f, 4.5f), b(12.5f, 7), c(7, 13);
    const auto edge = [&](ImVec2 p, ImVec2 q) {
        const float len = std::hypot(q.x - p.x, q.y - p.y);
        const ImVec2 dir((q.x - p.x) / len, (q.y - p.y) / len);
        d.line(p.x + dir.x * 2.2f, p.y + dir.y * 2.2f, q.x - dir.x * 2.2f, q.y - dir.y * 2.2f, 1.2f);
    };
    edge(a, b);
    edge(b, c);
    edge(c, a);
    d.dot(a.x, a.y, 2.2f);
    d.dot(b.x, b.y, 1.8f);
    d.dot(c.x, c.y, 1.8f);
}

void draw_cloud(const Draw& d) {
    std::vector<ImVec2> pts = {{4, 13}};
    for (const auto& part : {arc(4, 9.5f, 3.5f, 90, 270, 13), arc(8.5f, 7, 4.5f, 207, 351, 13),
                             arc(12.2f, 10, 3, 288, 450, 13)})
        pts.insert(pts.end(), part.begin(), part.end());
    pts.emplace_back(4, 13);
    d.path(pts, 1.4f);
}

void draw_eye(const Draw& d) {
    std::vector<ImVec2> almond;
    for (int i = 0; i <= 24; ++i) {
        const float a = rad(15.0f * static_cast<float>(i));
        almond.emplace_back(8.0f + 7.0f * std::cos(a), 8.0f + 4.2f * std::sin(a) * (1.0f - 0.25f * std::abs(std::cos(a))));
    }
    d.path(almond, 1.2f);
    d.ring(8, 8, 2.2f, 1.2f);
}

void draw_builtin(IconKind kind, IconCanvas& cv, const ImRect& r, Color32 t) {
    const float s = side_of(r);
    const float m = std::min(s, 20.0f);
    const Draw sc{cv, scaled(r), t};
    const Draw fx{cv, fixed(r), t};
    const float u = sc.g.u;
    switch (kind) {
    case IconKind::Plus: return draw_plus(cv, r, t);
    case IconKind::Minus: return draw_minus(cv, r, t);
    case IconKind::ArrowUp: return draw_arrow_vertical(sc, true);
    case IconKind::ArrowDown: return draw_arrow_vertical(sc, false);
    case IconKind::Sun:
        sc.ring(8, 8, 2.8f, 1.4f);
        for (int i = 0; i < 8; ++i) {
            const float a = rad(45.0f * static_cast<float>(i));
            sc.line(8 + 4.8f * std::cos(a), 8 + 4.8f * std::sin(a), 8 + 6.6f * std::cos(a), 8 + 6.6f * std::sin(a), 1.4f);
        }
        return;
    case IconKind::Moon: return draw_moon(sc);
    case IconKind::Grip:
        for (float y : {4.0f, 8.0f, 12.0f})
            for (float x : {6.0f, 10.0f}) sc.dot(x, y, 1.1f);
        return;
    case IconKind::Pin:
        sc.line(4.8f, 2, 11.2f, 2, 1.4f);
        sc.path({{6.1f, 2}, {6.1f, 6.6f}, {3.6f, 9.4f}, {12.4f, 9.4f}, {9.9f, 6.6f}, {9.9f, 2}}, 1.4f);
        sc.line(8, 9.4f, 8, 14.4f, 1.4f);
        return;
    case IconKind::PanelRight:
        fx.box(0.5f, 2, 15.5f, 14, CornerRadii::same(3), 1.4f);
        fx.line(10.5f, 2, 10.5f, 14, 1.4f);
        return;
    case IconKind::Close: {
        const Draw d{cv, scaled26(r), t};
        d.line(4.8f, 4.8f, 11.2f, 11.2f, 1.4f);
        d.line(4.8f, 11.2f, 11.2f, 4.8f, 1.4f);
        return;
    }
    case IconKind::ChevronRight: return draw_chevron(cv, centre_of(r), t, false);
    case IconKind::ChevronDown: return draw_chevron(cv, centre_of(r), t, true);
    case IconKind::Sidebar:
        fx.box(0.5f, 2, 15.5f, 14, CornerRadii::same(3), 1.4f);
        fx.line(5.5f, 2, 5.5f, 14, 1.4f);
        return;
    case IconKind::Search: return draw_search(cv, centre_of(r), t);
    case IconKind::NewNote: return draw_new_note(cv, r, t);
    case IconKind::Vault:
        fx.path({{1.5f, 5.5f}, {1.5f, 3.5f}, {6, 3.5f}, {7.5f, 5.5f}}, 1.4f);
        fx.box(1.5f, 5.5f, 14.5f, 13.5f, CornerRadii::same(2), 1.4f);
        return;
    case IconKind::Lock: {
        fx.box(2.5f, 6.5f, 13.5f, 14.5f, CornerRadii::same(2), 1.4f);
        std::vector<ImVec2> shackle = {{4.8f, 6.5f}};
        const auto bend = arc(8, 4.3f, 3.2f, 180, 360, 11);
        shackle.insert(shackle.end(), bend.begin(), bend.end());
        shackle.emplace_back(11.2f, 6.5f);
        fx.path(shackle, 1.4f);
        fx.dot(8, 10.5f, 1.1f);
        return;
    }
    case IconKind::File: return draw_file(fx);
    case IconKind::Folder: return draw_folder(fx, false);
    case IconKind::FolderOpen: return draw_folder(fx, true);
    case IconKind::NewFolder:
        draw_folder(fx, false);
        fx.line(6.3f, 9.5f, 10.7f, 9.5f, 1.2f);
        fx.line(8.5f, 7.3f, 8.5f, 11.7f, 1.2f);
        return;
    case IconKind::Rename:
        fx.path({{3.5f, 10.5f}, {10.5f, 3.5f}, {12.5f, 5.5f}, {5.5f, 12.5f}, {3.5f, 10.5f}}, 1.2f);
        fx.path({{3.5f, 10.5f}, {2.5f, 13.5f}, {5.5f, 12.5f}}, 1.2f);
        return;
    case IconKind::Trash:
        fx.line(2.5f, 4.5f, 13.5f, 4.5f, 1.2f);
        fx.path({{6.2f, 4.5f}, {6.8f, 2.5f}, {9.2f, 2.5f}, {9.8f, 4.5f}}, 1.2f);
        fx.path({{3.8f, 4.5f}, {4.6f, 13.5f}, {11.4f, 13.5f}, {12.2f, 4.5f}}, 1.2f);
        fx.line(6.7f, 7, 6.7f, 11.3f, 1.0f, t.scaled(0.8f));
        fx.line(9.3f, 7, 9.3f, 11.3f, 1.0f, t.scaled(0.8f));
        return;
    case IconKind::Copy:
        fx.path({{6, 3}, {12.5f, 3}, {12.5f, 10}}, 1.2f);
        fx.line(6, 3, 6, 5.5f, 1.2f);
        fx.box(3, 5.5f, 10, 13, CornerRadii::same(2), 1.2f);
        return;
    case IconKind::Link: return draw_link(sc);
    case IconKind::Image:
        sc.box(2, 3, 14, 13, CornerRadii::same(rounded_radius(2, u)), 1.4f);
        sc.ring(10.6f, 6, 1.1f, 1.4f);
        sc.path({{2, 11}, {5.5f, 7.5f}, {8.5f, 10.5f}, {10.5f, 8.5f}, {14, 11.5f}}, 1.4f);
        return;
    case IconKind::Attachment: return draw_attachment_icon(cv, r, t);
    case IconKind::List:
        for (float y : {4.0f, 8.0f, 12.0f}) {
            sc.dot(3.5f, y, 1.1f);
            sc.line(6, y, 13.5f, y, 1.4f);
        }
        return;
    case IconKind::Tag:
        sc.line(7.2f, 2.5f, 4.8f, 13.5f, 1.4f);
        sc.line(11.2f, 2.5f, 8.8f, 13.5f, 1.4f);
        sc.line(3, 6, 13, 6, 1.4f);
        sc.line(3, 10, 13, 10, 1.4f);
        return;
    case IconKind::Calendar:
        sc.box(2.5f, 3.8f, 13.5f, 13.8f, CornerRadii::same(rounded_radius(2, u)), 1.4f);
        sc.line(2.5f, 7, 13.5f, 7, 1.4f);
        sc.line(5.4f, 2, 5.4f, 4.6f, 1.4f);
        sc.line(10.6f, 2, 10.6f, 4.6f, 1.4f);
        return;
    case IconKind::Number: return sc.glyphs("123", 0.56f * m, 8, 8);
    case IconKind::Check:
        sc.box(2.5f, 2.5f, 13.5f, 13.5f, CornerRadii::same(rounded_radius(2.5f, u)), 1.4f);
        sc.path({{5.2f, 8.2f}, {7.4f, 10.4f}, {11, 5.8f}}, 1.4f);
        return;
    case IconKind::Clock:
        sc.ring(8, 8, 5.8f, 1.4f);
        sc.line(8, 8, 8, 4.6f, 1.4f);
        sc.line(8, 8, 10.6f, 9.4f, 1.4f);
        return;
    case IconKind::Reveal:
        fx.path({{7.5f, 3.5f}, {3.5f, 3.5f}, {3.5f, 12.5f}, {12.5f, 12.5f}, {12.5f, 8.5f}}, 1.2f);
        fx.line(7.5f, 8.5f, 13, 3, 1.2f);
        fx.path({{9.5f, 3}, {13, 3}, {13, 6.5f}}, 1.2f);
        return;
    case IconKind::Settings:
        fx.ring(8, 8, 2.2f, 1.3f);
        fx.ring(8, 8, 5, 1.3f);
        for (int i = 0; i < 6; ++i) {
            const float a = rad(60.0f * static_cast<float>(i));
            fx.line(8 + 5 * std::cos(a), 8 + 5 * std::sin(a), 8 + 7 * std::cos(a), 8 + 7 * std::sin(a), 1.8f);
        }
        return;
    case IconKind::Reset:
        sc.path(arc(8, 8, 5.4f, -170, 120, 29), 1.4f);
        sc.path({{0.39f, 4.53f}, {2.58f, 7.65f}, {5.71f, 5.46f}}, 1.4f);
        return;
    case IconKind::General:
        for (float y : {3.5f, 8.0f, 12.5f}) fx.line(2, y, 14, y, 1.2f);
        fx.dot(10, 3.5f, 2);
        fx.dot(5.5f, 8, 2);
        fx.dot(9, 12.5f, 2);
        return;
    case IconKind::Appearance: {
        std::vector<ImVec2> ellipse;
        for (int i = 0; i <= 28; ++i) {
            const float a = rad(40.0f + 300.0f * static_cast<float>(i) / 28.0f);
            ellipse.emplace_back(8 + 6.8f * std::cos(a), 8 + 6.0f * std::sin(a));
        }
        fx.path(ellipse, 1.2f);
        fx.path({{14.39f, 5.95f}, {10, 7.5f}, {13.21f, 11.86f}}, 1.2f);
        fx.dot(5, 5.8f, 1.1f);
        fx.dot(8.5f, 4.4f, 1.1f);
        fx.dot(4.6f, 9.6f, 1.1f);
        return;
    }
    case IconKind::Keyboard:
        fx.box(0.5f, 3, 15.5f, 13, CornerRadii::same(3), 1.2f);
        for (float y : {6.0f, 8.4f})
            for (float x : {3.7f, 6.6f, 9.5f, 12.4f}) fx.dot(x, y, 0.75f);
        fx.line(5, 10.6f, 11, 10.6f, 1.1f);
        return;
    case IconKind::Text: {
        const ImVec2 c = centre_of(r);
        cv.glyphs("Aa", 0.78f * m, ImVec2(c.x, c.y + 0.5f), t);
        return;
    }
    case IconKind::Width:
        fx.line(1, 3, 1, 13, 1.2f);
        fx.line(15, 3, 15, 13, 1.2f);
        fx.line(3.5f, 8, 12.5f, 8, 1.2f);
        fx.path({{5.5f, 5.8f}, {3.3f, 8}, {5.5f, 10.2f}}, 1.2f);
        fx.path({{10.5f, 5.8f}, {12.7f, 8}, {10.5f, 10.2f}}, 1.2f);
        return;
    case IconKind::Eye: return draw_eye(fx);
    case IconKind::EyeOff:
        draw_eye(fx);
        fx.line(1.5f, 2, 14.5f, 14, 1.2f);
        return;
    case IconKind::Caret:
        fx.line(8, 2, 8, 14, 1.3f);
        fx.path({{5.2f, 1.5f}, {8, 2.5f}, {10.8f, 1.5f}}, 1.3f);
        fx.path({{5.2f, 14.5f}, {8, 13.5f}, {10.8f, 14.5f}}, 1.3f);
        return;
    case IconKind::Info: return draw_info(cv, r, t);
    case IconKind::ArrowLeft: return draw_arrow_horizontal(fx, false);
    case IconKind::ArrowRight: return draw_arrow_horizontal(fx, true);
    case IconKind::Minimize:
    case IconKind::Maximize:
    case IconKind::Fit:
    case IconKind::FitOut:
    case IconKind::Restore: return draw_window_icon(kind, cv, r, t);
    case IconKind::Alert:
        sc.path({{8, 2}, {14.6f, 13.2f}, {1.4f, 13.2f}}, 1.4f, true);
        sc.line(8, 5.4f, 8, 9.2f, 1.4f);
        sc.dot(8, 11.2f, 0.85f);
        return;
    case IconKind::Bell: return draw_bell_icon(cv, r, t);
    case IconKind::BellOff: return draw_bell_off_icon(cv, r, t);
    case IconKind::Star: return draw_star(sc, false);
    case IconKind::StarOn: return draw_star(sc, true);
    case IconKind::Help: {
        sc.ring(8, 8, 6.5f, 1.4f);
        std::vector<ImVec2> hook = arc(8, 6.2f, 2.3f, 180, 405, 11);
        hook.emplace_back(8, 9.2f);
        sc.path(hook, 1.4f);
        sc.dot(8, 11.6f, 0.85f);
        return;
    }
    case IconKind::Bulb: {
        std::vector<ImVec2> glass = arc(8, 6.4f, 4.4f, 140.4f, 399.6f, 19);
        glass.emplace_back(10, 12);
        glass.emplace_back(6, 12);
        sc.path(glass, 1.4f, true);
        sc.line(6.6f, 14, 9.4f, 14, 1.4f);
        return;
    }
    case IconKind::Quote:
        sc.dot(4.8f, 7, 1.9f);
        sc.dot(10.6f, 7, 1.9f);
        sc.path({{6.6f, 7}, {6.3f, 9.6f}, {4.2f, 11.4f}}, 1.4f);
        sc.path({{12.4f, 7}, {12.1f, 9.6f}, {10, 11.4f}}, 1.4f);
        return;
    case IconKind::Plugin: {
        sc.line(5.5f, 1.5f, 5.5f, 4.8f, 1.4f);
        sc.line(10.5f, 1.5f, 10.5f, 4.8f, 1.4f);
        const float lower = truncated_radius(3, u);
        sc.box(3, 4.8f, 13, 10.2f, CornerRadii{1, 1, lower, lower}, 1.4f);
        sc.line(8, 10.2f, 8, 14.5f, 1.4f);
        return;
    }
    case IconKind::Canvas:
        fx.box(1.5f, 1.75f, 8.5f, 7.25f, CornerRadii::same(1), 1.2f);
        fx.box(7.5f, 8.75f, 14.5f, 14.25f, CornerRadii::same(1), 1.2f);
        fx.path({{8.5f, 4.5f}, {11, 4.5f}, {11, 8.75f}}, 1.2f);
        return;
    case IconKind::AlignLeft: return draw_align(sc, 0.0f);
    case IconKind::AlignCenter: return draw_align(sc, 0.5f);
    case IconKind::AlignRight: return draw_align(sc, 1.0f);
    case IconKind::Sort:
        sc.line(2.5f, 4, 9.5f, 4, 1.4f);
        sc.line(2.5f, 8, 7.5f, 8, 1.4f);
        sc.line(2.5f, 12, 5.5f, 12, 1.4f);
        sc.line(12, 3, 12, 13, 1.4f);
        sc.path({{9.5f, 10.5f}, {12, 13}, {14.5f, 10.5f}}, 1.4f);
        return;
    case IconKind::Pointer:
        sc.path({{4.5f, 1.5f}, {4.5f, 12.5f}, {7.1f, 10}, {8.9f, 14.2f}, {10.6f, 13.4f}, {8.8f, 9.3f}, {12, 9.3f}},
                1.4f, true);
        return;
    case IconKind::Pan:
        sc.line(4.6f, 8, 11.4f, 8, 1.2f);
        sc.line(8, 4.6f, 8, 11.4f, 1.2f);
        sc.filled({{14.3f, 8}, {11.4f, 6.2f}, {11.4f, 9.8f}});
        sc.filled({{1.7f, 8}, {4.6f, 9.8f}, {4.6f, 6.2f}});
        sc.filled({{8, 14.3f}, {9.8f, 11.4f}, {6.2f, 11.4f}});
        sc.filled({{8, 1.7f}, {6.2f, 4.6f}, {9.8f, 4.6f}});
        return;
    case IconKind::Type:
        sc.line(3, 2.5f, 13, 2.5f, 1.4f);
        sc.line(8, 2.5f, 8, 14, 1.4f);
        return;
    case IconKind::Group:
        sc.path({{1.5f, 5.1f}, {1.5f, 2.5f}, {4.1f, 2.5f}}, 1.4f);
        sc.path({{14.5f, 5.1f}, {14.5f, 2.5f}, {11.9f, 2.5f}}, 1.4f);
        sc.path({{14.5f, 10.9f}, {14.5f, 13.5f}, {11.9f, 13.5f}}, 1.4f);
        sc.path({{1.5f, 10.9f}, {1.5f, 13.5f}, {4.1f, 13.5f}}, 1.4f);
        sc.box(4.6f, 4.8f, 9.2f, 8.2f, CornerRadii::same(1), 1.2f);
        sc.box(6.8f, 7.8f, 11.4f, 11.2f, CornerRadii::same(1), 1.2f);
        return;
    case IconKind::Connector:
        sc.line(2.5f, 13.5f, 11.38f, 4.62f, 1.4f);
        sc.filled({{13.5f, 2.5f}, {8.34f, 4.41f}, {11.59f, 7.66f}});
        return;
    case IconKind::Replace: return draw_replace(sc, false);
    case IconKind::ReplaceAll: return draw_replace(sc, true);
    case IconKind::Bold: return draw_letter(sc, "B", s);
    case IconKind::Italic:
        sc.line(7.5f, 3, 12.5f, 3, 1.4f);
        sc.line(3.5f, 13, 8.5f, 13, 1.4f);
        sc.line(10.2f, 3, 5.8f, 13, 1.4f);
        return;
    case IconKind::Strikethrough: return draw_strikethrough(cv, r, t);
    case IconKind::Highlight:
        sc.bar(2, 9.5f, 14, 13.5f, CornerRadii::same(truncated_radius(1.5f, u)), t.scaled(0.35f));
        sc.glyphs("A", std::min(0.576f * s, 14.4f), 8, 6);
        return;
    case IconKind::Code: return draw_code(sc, false);
    case IconKind::CodeBlock: return draw_code(sc, true);
    case IconKind::Heading: return draw_letter(sc, "H", s);
    case IconKind::BulletList:
        for (float y : {3.4f, 8.0f, 12.6f}) {
            sc.dot(3.2f, y, 1.5f);
            sc.line(6.4f, y, 13.8f, y, 1.4f);
        }
        return;
    case IconKind::NumberedList: {
        const char* digits[] = {"1", "2", "3"};
        int i = 0;
        for (float y : {3.4f, 8.0f, 12.6f}) {
            sc.glyphs(digits[i++], 0.62f * m, 3.1f, y);
            sc.line(7.8f, y, 13.8f, y, 1.4f);
        }
        return;
    }
    case IconKind::Task:
        sc.box(2.5f, 2.5f, 13.5f, 13.5f, CornerRadii::same(truncated_radius(2, u)), 1.4f);
        sc.path({{5.2f, 8.2f}, {7.2f, 10.4f}, {11, 5.4f}}, 1.4f);
        return;
    case IconKind::Table: {
        sc.box(1.6f, 2.6f, 14.4f, 13.4f, CornerRadii::same(truncated_radius(2, u)), 1.4f);
        const ImVec2 a = sc.g.at(1.6f, 2.6f), b = sc.g.at(14.4f, 6.2f);
        cv.bar(ImRect(a.x + 0.9f, a.y + 0.9f, b.x - 0.9f, b.y), CornerRadii::same(truncated_radius(1.5f, u)),
               t.scaled(0.45f));
        sc.line(1.6f, 6.2f, 14.4f, 6.2f, 1.2f);
        sc.line(1.6f, 10, 14.4f, 10, 1.2f);
        sc.line(8, 2.6f, 8, 13.4f, 1.2f);
        return;
    }
    case IconKind::Divider: return draw_divider(cv, r, t);
    case IconKind::Undo: return draw_undo(sc, false);
    case IconKind::Redo: return draw_undo(sc, true);
    case IconKind::Cut:
        fx.ring(5, 11.5f, 1.9f, 1.2f);
        fx.ring(11, 11.5f, 1.9f, 1.2f);
        fx.line(6.3f, 10.1f, 11.2f, 2.8f, 1.2f);
        fx.line(9.7f, 10.1f, 4.8f, 2.8f, 1.2f);
        return;
    case IconKind::Paste:
        fx.path({{5.8f, 4}, {3.5f, 4}, {3.5f, 13.5f}, {12.5f, 13.5f}, {12.5f, 4}, {10.2f, 4}}, 1.2f);
        fx.box(5.8f, 2.5f, 10.2f, 5.2f, CornerRadii::same(1), 1.2f);
        fx.line(5.8f, 9, 10.2f, 9, 1.2f);
        return;
    case IconKind::SelectAll:
        fx.path({{3, 5.6f}, {3, 3}, {5.6f, 3}}, 1.2f);
        fx.path({{13, 5.6f}, {13, 3}, {10.4f, 3}}, 1.2f);
        fx.path({{13, 10.4f}, {13, 13}, {10.4f, 13}}, 1.2f);
        fx.path({{3, 10.4f}, {3, 13}, {5.6f, 13}}, 1.2f);
        fx.line(5.6f, 6.8f, 10.4f, 6.8f, 1.2f);
        fx.line(5.6f, 9.4f, 9, 9.4f, 1.2f);
        return;
    case IconKind::Print:
        fx.path({{4.8f, 6}, {4.8f, 2.8f}, {11.2f, 2.8f}, {11.2f, 6}}, 1.2f);
        fx.path({{4.8f, 11.2f}, {2.5f, 11.2f}, {2.5f, 6}, {13.5f, 6}, {13.5f, 11.2f}, {11.2f, 11.2f}}, 1.2f);
        fx.box(4.8f, 8.8f, 11.2f, 13.6f, CornerRadii::same(1), 1.2f);
        return;
    case IconKind::Graph: return draw_graph(sc);
    case IconKind::Rectangle:
        sc.box(2.5f, 2.5f, 13.5f, 13.5f, CornerRadii::same(rounded_radius(2, u)), 1.4f);
        return;
    case IconKind::Diamond: sc.path({{8, 1.5f}, {14.5f, 8}, {8, 14.5f}, {1.5f, 8}}, 1.4f, true); return;
    case IconKind::Ellipse: sc.ring(8, 8, 6, 1.4f); return;
    case IconKind::Pen:
        sc.path({{12, 1.5f}, {14.5f, 4}, {5.5f, 13}, {2.5f, 13.5f}, {3, 10.5f}}, 1.4f, true);
        sc.line(10, 3.5f, 12.5f, 6, 1.2f);
        return;
    case IconKind::Eraser:
        sc.path({{9.5f, 2}, {14.5f, 7}, {8.5f, 13}, {3.5f, 13}, {1.5f, 11}}, 1.4f, true);
        sc.line(6, 5.5f, 11, 10.5f, 1.2f);
        sc.line(7, 14.5f, 14, 14.5f, 1.2f);
        return;
    case IconKind::Play: {
        std::vector<ImVec2> tri = {sc.g.at(4.8f, 2.8f), sc.g.at(13.8f, 8), sc.g.at(4.8f, 13.2f)};
        cv.path(tri, true, 0.05f * m, t, t);
        return;
    }
    case IconKind::Pause: {
        const CornerRadii radii = CornerRadii::same(rounded_radius(1, u));
        sc.bar(4.1f, 3, 6.7f, 13, radii, t);
        sc.bar(9.3f, 3, 11.9f, 13, radii, t);
        return;
    }
    case IconKind::Film:
        sc.box(2, 2.5f, 14, 13.5f, CornerRadii::same(rounded_radius(1.6f, u)), 1.4f);
        sc.line(5, 2.5f, 5, 13.5f, 1.2f);
        sc.line(11, 2.5f, 11, 13.5f, 1.2f);
        for (float x : {3.5f, 12.5f})
            for (float y : {5.0f, 8.0f, 11.0f}) sc.dot(x, y, 0.6f);
        return;
    case IconKind::Music:
        sc.dot(4.4f, 11.8f, 2);
        sc.dot(11.4f, 10.6f, 2);
        sc.line(6.3f, 11.8f, 6.3f, 3.4f, 1.4f);
        sc.line(13.3f, 10.6f, 13.3f, 2.2f, 1.4f);
        sc.line(6.3f, 3.4f, 13.3f, 2.2f, 0.125f * m);
        return;
    case IconKind::Shapes:
        sc.box(1.5f, 1.5f, 7, 7, CornerRadii::same(rounded_radius(1, u)), 1.4f);
        sc.ring(11.75f, 4.25f, 2.9f, 1.4f);
        sc.path({{8, 8.8f}, {13.8f, 14.5f}, {2.2f, 14.5f}}, 1.4f, true);
        return;
    case IconKind::TextColor:
        sc.path({{3.5f, 11}, {8, 1.5f}, {12.5f, 11}}, 1.4f);
        sc.line(5.4f, 7, 10.6f, 7, 1.4f);
        sc.bar(1.5f, 13, 14.5f, 15, CornerRadii::same(rounded_radius(0.6f, u)), t);
        return;
    case IconKind::Cloud: return draw_cloud(sc);
    case IconKind::FileCode: return draw_file_kind(fx, 0);
    case IconKind::FileShell: return draw_file_kind(fx, 1);
    case IconKind::FileData: return draw_file_kind(fx, 2);
    case IconKind::FileText: return draw_file_kind(fx, 3);
    case IconKind::FileArchive: return draw_file_kind(fx, 4);
    case IconKind::Named: return;
    }
}

}  // namespace

void draw_builtin_icon(Icon icon, IconCanvas& canvas, const ImRect& rect, Color32 tint) {
    // A fallback is always built in; the bound only guards against a corrupt index.
    for (int hops = 0; icon.is_named() && hops < 8; ++hops) icon = custom_icon_fallback(icon.custom);
    if (!icon.is_builtin()) return;
    draw_builtin(icon.kind(), canvas, rect, tint);
}

void draw_builtin_icon(Icon icon, ImDrawList* dl, const ImRect& rect, Color32 tint) {
    DrawListCanvas canvas(dl);
    draw_builtin_icon(icon, canvas, rect, tint);
}

}  // namespace tavrik
