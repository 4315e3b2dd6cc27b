#pragma once
// An icon canvas that keeps every shape it is handed, for tests.

#include <string>
#include <vector>

#include "ui/looks/icons/icon_canvas.h"

namespace tavrik {

struct RecordedShape {
    enum class Kind { Line, Path, Ring, Dot, Box, Bar, Fan, Glyphs } kind;
    std::vector<ImVec2> points;  // line: both ends; path/fan: points (fan: centre first); ring/dot: centre
    float width = 0;             // stroke width, 0 for filled shapes
    float radius = 0;            // ring and dot
    ImRect rect;                 // box and bar
    CornerRadii radii;
    bool closed = false;
    Color32 color;  // stroke or fill
    Color32 fill;   // path fill
    std::string text;
    float size = 0;
};

class RecordingCanvas final : public IconCanvas {
public:
    explicit RecordingCanvas(float ppp = 1.0f) : ppp_(ppp) {}
    std::vector<RecordedShape> shapes;

    float pixels_per_point() const override { return ppp_; }
    void line(ImVec2 a, ImVec2 b, float w, Color32 c) override {
        shapes.push_back({RecordedShape::Kind::Line, {a, b}, w, 0, {}, {}, false, c, {}, {}, 0});
    }
    void path(std::span<const ImVec2> pts, bool closed, float w, Color32 stroke, Color32 fill) override {
        shapes.push_back({RecordedShape::Kind::Path, {pts.begin(), pts.end()}, w, 0, {}, {}, closed, stroke, fill, {}, 0});
    }
    void ring(ImVec2 c, float r, float w, Color32 col) override {
        shapes.push_back({RecordedShape::Kind::Ring, {c}, w, r, {}, {}, true, col, {}, {}, 0});
    }
    void dot(ImVec2 c, float r, Color32 col) override {
        shapes.push_back({RecordedShape::Kind::Dot, {c}, 0, r, {}, {}, true, col, {}, {}, 0});
    }
    void box(const ImRect& r, CornerRadii radii, float w, Color32 col) override {
        shapes.push_back({RecordedShape::Kind::Box, {}, w, 0, r, radii, true, col, {}, {}, 0});
    }
    void bar(const ImRect& r, CornerRadii radii, Color32 col) override {
        shapes.push_back({RecordedShape::Kind::Bar, {}, 0, 0, r, radii, true, col, {}, {}, 0});
    }
    void fan(ImVec2 c, std::span<const ImVec2> rim, Color32 col) override {
        RecordedShape s{RecordedShape::Kind::Fan, {c}, 0, 0, {}, {}, true, col, {}, {}, 0};
        s.points.insert(s.points.end(), rim.begin(), rim.end());
        shapes.push_back(std::move(s));
    }
    void glyphs(std::string_view text, float size, ImVec2 c, Color32 col) override {
        shapes.push_back({RecordedShape::Kind::Glyphs, {c}, 0, 0, {}, {}, false, col, {}, std::string(text), size});
    }

private:
    float ppp_;
};

}  // namespace tavrik
