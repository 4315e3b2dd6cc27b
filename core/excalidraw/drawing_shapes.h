#pragma once
// The hand-drawn look of drawing elements: each element becomes polylines, polygons, text
// lines and picture boxes in drawing coordinates. All randomness comes from a generator
// seeded by the element's seed, so an element looks the same everywhere and in every run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/excalidraw/drawing.h"

namespace tavrik {

namespace drawing_shape {
struct Stroke {
    std::vector<DrawingPoint> points;
    std::string color;
    std::optional<std::pair<float, float>> dash;  // dash length, gap length
    float width = 1.0f;
    float opacity = 1.0f;
};
struct Fill {
    std::vector<DrawingPoint> points;
    std::string color;
    float opacity = 1.0f;
};
struct Text {
    std::vector<std::string> lines;
    std::string align;
    std::string color;
    float x = 0.0f, y = 0.0f;
    float font_size = 20.0f;
    std::uint32_t font_family = 1;
    float opacity = 1.0f;
};
struct Picture {
    std::string file_id;
    DrawingPoint min, max;
    float opacity = 1.0f;
};
}  // namespace drawing_shape

using DrawingShape = std::variant<drawing_shape::Stroke, drawing_shape::Fill, drawing_shape::Text, drawing_shape::Picture>;

class ShapeRng {
public:
    explicit ShapeRng(std::uint32_t seed) : state_((seed * 11400714819323198485ull) | 1u) {}
    // In [0, 1).
    float next();
    // In [-1, 1).
    float signed_next() { return 2.0f * next() - 1.0f; }

private:
    std::uint64_t state_;
};

// Appends the element's shapes; an element with a non-finite box, font size, stroke width or
// angle gives none.
void element_shapes(const DrawingElement& element, std::vector<DrawingShape>& out);

std::vector<DrawingPoint> rough_segment(DrawingPoint p0, DrawingPoint p1, ShapeRng& rng, float roughness);
void outline_strokes(const std::vector<DrawingPoint>& outline, const DrawingElement& element, ShapeRng& rng,
                     std::vector<DrawingShape>& out);
void fill_shapes(const std::vector<DrawingPoint>& outline, const DrawingElement& element, ShapeRng& rng,
                 std::vector<DrawingShape>& out);
void arrowhead_shapes(std::string_view word, DrawingPoint tip, DrawingPoint from, const DrawingElement& element,
                      std::vector<DrawingShape>& out);
void corner_arc(std::vector<DrawingPoint>& out, float radius, float cx, float cy, float start);
std::vector<DrawingPoint> ellipse_points(int n, float cx, float rx, float cy, float ry, int first, int end);

// A drawing colour as shown on a dark canvas: "#" and hex digits inverted and hue-turned;
// any other text unchanged.
std::string dark_color(std::string_view color);

}  // namespace tavrik
