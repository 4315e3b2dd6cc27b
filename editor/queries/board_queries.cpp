#include "editor/queries/board_queries.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace tavrik {

std::optional<double> card_editor_keep_threshold(std::vector<double> stamps) {
    if (stamps.size() <= kCardEditorCacheSize) return std::nullopt;
    std::sort(stamps.begin(), stamps.end(), [](double a, double b) {
        return std::strong_order(b, a) < 0;  // newest first, total order
    });
    return stamps[kCardEditorCacheSize - 1];
}

std::vector<Point> sample_cubic(Point p0, Point p1, Point p2, Point p3, std::uint64_t n,
                                std::uint64_t first, std::uint64_t last) {
    std::vector<Point> out;
    // n = 0 would divide by zero and put NaN points into exports.
    if (n == 0 || first > last) return out;
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(last - first + 1, 4096)));
    const float fn = static_cast<float>(n);
    for (std::uint64_t i = first;; ++i) {
        const float t = static_cast<float>(i) / fn;
        const float u = 1.0f - t;
        const float a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
        if (i == last) break;
    }
    return out;
}

std::uint64_t cubic_sample_count(Point p0, Point p1, Point p2, Point p3) {
    auto dist = [](Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); };
    float length = (dist(p0, p1) + dist(p1, p2) + dist(p2, p3)) * 0.125f;
    if (!(length >= 8.0f)) length = 8.0f;  // NaN too
    if (length > 64.0f) length = 64.0f;
    return static_cast<std::uint64_t>(length);
}

std::vector<std::string> point_texts(const std::vector<Point>& points) {
    std::vector<std::string> out;
    out.reserve(points.size());
    char buf[96];
    for (const Point& p : points) {
        std::snprintf(buf, sizeof buf, "%.1f,%.1f", static_cast<double>(p.x), static_cast<double>(p.y));
        out.emplace_back(buf);
    }
    return out;
}

}  // namespace tavrik
