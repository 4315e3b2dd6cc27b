#pragma once
// A drawing as its Excalidraw file keeps it: the elements in paint order, each with its shape,
// place, style and the random id and seed that tell elements apart and fix their hand-drawn
// jitter. `write_drawing` gives the file's text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrik {

struct DrawingElement {
    std::string id;
    std::string type;  // "rectangle", "ellipse", "diamond", "arrow", "line", "text", ...
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double angle = 0;
    std::string stroke_color = "#1e1e1e";
    std::string background_color = "transparent";
    std::string fill_style = "solid";
    double stroke_width = 2;
    std::string stroke_style = "solid";
    int roughness = 1;
    int opacity = 100;
    std::uint32_t seed = 0;
    std::uint32_t version = 1;
    std::uint32_t version_nonce = 0;
    // Arrows and lines: their points, relative to (x, y), and their arrowheads.
    std::vector<std::pair<double, double>> points;
    std::optional<std::string> start_arrowhead;
    std::optional<std::string> end_arrowhead;
    // Text elements.
    std::string text;
    double font_size = 20;
};

struct Drawing {
    std::vector<DrawingElement> elements;
    std::string view_background = "#ffffff";
};

// An element of that type and box with a fresh id, seed and nonce and the default style.
DrawingElement new_element(std::string_view type, double x, double y, double width, double height);

// The drawing's Excalidraw file text (version 2), indented, ending in a line feed.
std::string write_drawing(const Drawing& drawing);

}  // namespace tavrik
