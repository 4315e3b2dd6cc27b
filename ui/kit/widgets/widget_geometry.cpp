#include "ui/kit/widgets/widget_geometry.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui_internal.h>

namespace tavrik {

std::vector<std::size_t> flow_rows(std::span<const float> widths, float row_width, float gap) {
    std::vector<std::size_t> rows;
    rows.reserve(widths.size());
    std::size_t row = 0;
    float used = 0.0f;  // sum of (width + gap) of the chips in the row
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i > 0 && used + widths[i] > row_width) {
            ++row;
            used = 0.0f;
        }
        rows.push_back(row);
        used += widths[i] + gap;
    }
    return rows;
}

ActionPlacement place_actions(std::span<const float> button_widths, float column) {
    ActionPlacement p;
    if (button_widths.empty()) return p;
    std::size_t row = 0;
    float x = 0.0f;
    for (std::size_t i = 0; i < button_widths.size(); ++i) {
        if (x > 0.0f && x + button_widths[i] > column) {
            ++row;
            x = 0.0f;
        }
        p.row.push_back(row);
        p.x.push_back(x);
        x += button_widths[i] + 8.0f;
    }
    p.height = static_cast<float>(row) * 36.0f + 38.0f;
    return p;
}

PopupPlacement place_popup(ImVec2 button_min, ImVec2 button_max, float width, float height,
                           ImVec2 screen_min, ImVec2 screen_max) {
    PopupPlacement p;
    const float below = screen_max.y - button_max.y - 12.0f;
    const float above = button_min.y - screen_min.y;
    if (height <= below || above <= below)
        p.pos.y = button_max.y + 4.0f;
    else
        p.pos.y = std::max(button_min.y - 4.0f - height, screen_min.y + 8.0f);
    p.pos.x = std::min(button_min.x, screen_max.x - width - 8.0f);
    p.height = std::min(screen_max.y - screen_min.y - 24.0f, height);
    p.scrolls = p.height < height;
    p.inner_height = p.scrolls ? p.height - 12.0f : height - 12.0f;
    return p;
}

float slider_value_at(float pointer_x, float track_left, float track_width, float min, float max,
                      float step) {
    float f = track_width > 0.0f ? (pointer_x - track_left) / track_width : 0.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    float value = min + step * std::trunc((min + (max - min) * f - min) / step);
    return std::clamp(value, min, max);
}

std::string stepper_text(float value, float step, std::string_view unit) {
    int decimals = 2;
    if (step == std::trunc(step))
        decimals = 0;
    else if (step * 10.0f == std::trunc(step * 10.0f))
        decimals = 1;
    return fmt::format("{:.{}f}{}", value, decimals, unit);
}

float stepper_step(float value, int direction, float step, float min, float max) {
    return std::clamp(value + step * static_cast<float>(direction), min, max);
}

SelectionStep step_selection_with(std::size_t current, std::size_t count, bool up, bool down,
                                  bool enter, bool escape) {
    const std::size_t last = count == 0 ? 0 : count - 1;
    const std::size_t cur = std::min(current, last);
    SelectionStep s;
    s.index = cur;
    if (down) {
        s.index = std::min(cur + 1, last);
        s.moved = current < last;
    } else if (up) {
        s.index = cur > 0 ? cur - 1 : 0;
        s.moved = cur > 0;
    }
    s.arrow = up || down;
    s.enter = enter;
    s.escape = escape;
    return s;
}

namespace {

float length(ImVec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
ImVec2 sub(ImVec2 a, ImVec2 b) { return {a.x - b.x, a.y - b.y}; }
void flatten_cubic(std::vector<ImVec2>& out, ImVec2 p0, ImVec2 p1, ImVec2 p2, ImVec2 p3,
                   float tolerance, int depth) {
    // Flat enough when the control points lie within the tolerance of the chord.
    const ImVec2 d = sub(p3, p0);
    const float len = length(d);
    auto dist = [&](ImVec2 p) {
        if (len == 0.0f) return length(sub(p, p0));
        return std::fabs((p.x - p0.x) * d.y - (p.y - p0.y) * d.x) / len;
    };
    if (depth >= 16 || (dist(p1) <= tolerance && dist(p2) <= tolerance)) {
        out.push_back(p3);
        return;
    }
    const ImVec2 a = ImLerp(p0, p1, 0.5f), b = ImLerp(p1, p2, 0.5f), c = ImLerp(p2, p3, 0.5f);
    const ImVec2 ab = ImLerp(a, b, 0.5f), bc = ImLerp(b, c, 0.5f), m = ImLerp(ab, bc, 0.5f);
    flatten_cubic(out, p0, a, ab, m, tolerance, depth + 1);
    flatten_cubic(out, m, bc, c, p3, tolerance, depth + 1);
}

}  // namespace

LinePath line_style_path(LineShape shape, ImVec2 a, ImVec2 b) {
    LinePath path;
    switch (shape) {
        case LineShape::Curve: {
            const float dx = b.x - a.x;
            path.points.push_back(a);
            flatten_cubic(path.points, a, {a.x + 0.55f * dx, a.y}, {b.x - 0.55f * dx, b.y}, b,
                          0.1f, 0);
            break;
        }
        case LineShape::Straight: {
            path.points = {a, b};
            const ImVec2 d = sub(b, a);
            const float len = length(d);
            if (len > 0.0f) path.dir_start = path.dir_end = {d.x / len, d.y / len};
            break;
        }
        case LineShape::Elbow: {
            const float m = (a.x + b.x) * 0.5f;
            path.points = {a, {m, a.y}, {m, b.y}, b};
            break;
        }
    }
    return path;
}

void shorten_path_end(std::vector<ImVec2>& points, float remove) {
    while (points.size() >= 2 && remove > 0.0f) {
        ImVec2& end = points.back();
        const ImVec2 prev = points[points.size() - 2];
        const float seg = length(sub(end, prev));
        if (seg <= remove) {
            remove -= seg;
            points.pop_back();
            continue;
        }
        end = ImLerp(end, prev, remove / seg);
        remove = 0.0f;
    }
}

void shorten_path_start(std::vector<ImVec2>& points, float remove) {
    std::reverse(points.begin(), points.end());
    shorten_path_end(points, remove);
    std::reverse(points.begin(), points.end());
}

std::vector<std::vector<ImVec2>> dash_path(const std::vector<ImVec2>& points, float dash,
                                           float gap) {
    std::vector<std::vector<ImVec2>> dashes;
    if (points.size() < 2) return dashes;
    bool on = true;
    float left = dash;  // of the current dash or gap
    std::vector<ImVec2> current{points[0]};
    for (std::size_t i = 1; i < points.size(); ++i) {
        ImVec2 from = points[i - 1];
        const ImVec2 to = points[i];
        float seg = length(sub(to, from));
        while (seg > 0.0f) {
            if (seg < left) {
                if (on) current.push_back(to);
                left -= seg;
                seg = 0.0f;
            } else {
                const ImVec2 cut = ImLerp(from, to, left / seg);
                if (on) {
                    current.push_back(cut);
                    dashes.push_back(std::move(current));
                    current.clear();
                } else {
                    current = {cut};
                }
                seg -= left;
                from = cut;
                on = !on;
                left = on ? dash : gap;
            }
        }
    }
    if (on && current.size() >= 2) dashes.push_back(std::move(current));
    return dashes;
}

std::vector<ImVec2> dot_path(const std::vector<ImVec2>& points, float step) {
    std::vector<ImVec2> dots;
    if (points.empty()) return dots;
    dots.push_back(points[0]);
    float to_next = step;
    for (std::size_t i = 1; i < points.size(); ++i) {
        ImVec2 from = points[i - 1];
        float seg = length(sub(points[i], from));
        while (seg >= to_next) {
            from = ImLerp(from, points[i], to_next / seg);
            dots.push_back(from);
            seg -= to_next;
            to_next = step;
        }
        to_next -= seg;
    }
    return dots;
}

Arrowhead arrowhead(ImVec2 tip, ImVec2 d) {
    const ImVec2 base{tip.x - 5.5f * d.x, tip.y - 5.5f * d.y};
    const ImVec2 n{-d.y * 2.475f, d.x * 2.475f};
    return {tip, {base.x + n.x, base.y + n.y}, {base.x - n.x, base.y - n.y}};
}

}  // namespace tavrik
