#include "editor/drawing/dashed_lines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace tavrik {
namespace {

double segment_length(ImVec2 a, ImVec2 b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

ImVec2 along(ImVec2 a, ImVec2 b, double len, double s) {
    const double t = len == 0.0 ? 0.0 : s / len;
    return {static_cast<float>(a.x + (double(b.x) - a.x) * t), static_cast<float>(a.y + (double(b.y) - a.y) * t)};
}

ImRect grown_clip(const ImDrawList* dl, float by) {
    ImRect clip(dl->GetClipRectMin(), dl->GetClipRectMax());
    clip.Expand(by);
    return clip;
}

// The most dashes or dots a segment can show inside the clip.
std::size_t most(const ImRect& clip, double step) {
    return static_cast<std::size_t>((double(clip.GetWidth()) + clip.GetHeight()) / step) + 2;
}

// The part of the segment a→b inside the rectangle, as distances from a along it (Liang-Barsky);
// none when it misses the rectangle or has no length.
std::optional<std::pair<double, double>> segment_span_inside(ImVec2 a, ImVec2 b, const ImRect& clip) {
    const double len = segment_length(a, b);
    if (!(len > 0.0) || !std::isfinite(len)) return std::nullopt;
    const double ux = (double(b.x) - a.x) / len, uy = (double(b.y) - a.y) / len;
    double t0 = 0.0, t1 = len;
    const double p[4] = {-ux, ux, -uy, uy};
    const double q[4] = {double(a.x) - clip.Min.x, double(clip.Max.x) - a.x, double(a.y) - clip.Min.y,
                         double(clip.Max.y) - a.y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return std::nullopt;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (!(t0 < t1)) return std::nullopt;
    return std::pair{t0, t1};
}

}  // namespace

void add_dashed_polyline(ImDrawList* dl, const std::vector<ImVec2>& pts, float dash, float gap, float width, ImU32 col) {
    const double period = std::max(double(dash) + gap, 0.01);
    const ImRect clip = grown_clip(dl, dash + gap + width);
    double phase = 0.0;  // distance travelled, carried from segment to segment
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const ImVec2 a = pts[i], b = pts[i + 1];
        const double len = segment_length(a, b);
        if (!(len > 0.0) || !std::isfinite(len)) continue;
        if (const auto span = segment_span_inside(a, b, clip)) {
            const auto [t0, t1] = *span;
            const double start = t0 - std::fmod(phase + t0, period);
            // Counted, not stepped: far along a segment, adding the period may not move a double,
            // and no more pieces than the clip can show.
            const auto count = std::min(static_cast<std::size_t>(std::ceil((t1 - start) / period)), most(clip, period));
            for (std::size_t k = 0; k < count; ++k) {
                const double s = start + double(k) * period;
                const double from = std::max(s, t0), to = std::min(s + dash, t1);
                if (to > from) dl->AddLine(along(a, b, len, from), along(a, b, len, to), col, width);
            }
        }
        phase = std::fmod(phase + len, period);
    }
}

void add_dotted_polyline(ImDrawList* dl, const std::vector<ImVec2>& pts, float spacing, float radius, ImU32 col) {
    const double step = std::max(double(spacing), 0.01);
    const ImRect clip = grown_clip(dl, radius);
    double next = 0.0;  // distance from the segment's start to its first dot
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const ImVec2 a = pts[i], b = pts[i + 1];
        const double len = segment_length(a, b);
        if (!std::isfinite(len)) continue;
        if (len == 0.0) {
            if (next <= 0.0) {
                if (clip.Contains(a)) dl->AddCircleFilled(a, radius, col);
                next += step;
            }
            continue;
        }
        if (const auto span = segment_span_inside(a, b, clip)) {
            const auto [t0, t1] = *span;
            const double first = next >= t0 ? next : next + std::ceil((t0 - next) / step) * step;
            const double last = std::min(t1, len);
            if (first <= last) {
                const auto count = std::min(static_cast<std::size_t>(std::floor((last - first) / step)) + 1, most(clip, step));
                for (std::size_t k = 0; k < count; ++k) dl->AddCircleFilled(along(a, b, len, first + double(k) * step), radius, col);
            }
        }
        if (next <= len) next += (std::floor((len - next) / step) + 1.0) * step;
        next -= len;
    }
}

void add_solid_polyline(ImDrawList* dl, const std::vector<ImVec2>& pts, float width, ImU32 col) {
    const ImRect clip = grown_clip(dl, width + 2.0f);
    const auto draw = [&](std::size_t from, std::size_t to) {  // the points from..to, both kept
        if (to > from) dl->AddPolyline(pts.data() + from, static_cast<int>(to - from + 1), col, ImDrawFlags_None, width);
    };
    std::optional<std::size_t> run;  // the first point of the run being gathered
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const ImVec2 a = pts[i], b = pts[i + 1];
        // A segment with no length stays with the run it is in.
        const bool shows = (a.x == b.x && a.y == b.y) ? run.has_value() || clip.Contains(a)
                                                      : segment_span_inside(a, b, clip).has_value();
        if (shows && !run) run = i;
        if (!shows && run) {
            draw(*run, i);
            run.reset();
        }
    }
    if (run) draw(*run, pts.size() - 1);
}

}  // namespace tavrik
