#pragma once
// What the tour's "Draw it out" scene needs of the drawing model: elements made from a kind, a
// place and a size, the shapes that draw them, and the dark-background colour map.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "ui/kit/basics/kit_context.h"

namespace tavrik {

// A drawing element as the scene makes it: id "welcome-{x}-{y}", seed x × 31 + y × 7.
struct WelcomeElement {
    std::string kind;  // "rectangle", "ellipse", "arrow", "diamond"
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    std::string id;
    std::uint32_t seed = 0;
    std::string background;  // a drawing colour text
};
WelcomeElement new_welcome_element(std::string_view kind, float x, float y, float width, float height,
                                   std::string_view background);

// One shape that draws an element: a path with its colour texts.
struct ElementShape {
    std::vector<ImVec2> points;
    bool closed = false;
    std::string fill;    // a drawing colour text, or "transparent"
    std::string stroke;  // a drawing colour text
    float width = 1.0f;
};

class DrawingShapes {
public:
    virtual ~DrawingShapes() = default;
    virtual std::vector<ElementShape> element_shapes(const WelcomeElement& element) const = 0;
};
// The drawing model's hand-drawn shapes and dark colours.
const DrawingShapes& excalidraw_shapes();

// Paints an element's shapes moved by `origin`.
void paint_drawing_element(ImDrawList* dl, const WelcomeElement& element, bool dark, ImVec2 origin,
                           const DrawingShapes& shapes);

// The four looks slide 5 passes through: the two base themes and two built-in ones.
struct WelcomeSwatch {
    std::string name;
    Color32 bg, sidebar, tab_bar, raised, hover, active, border, text, text_muted, text_faint, heading, accent, link,
        highlight_bg, chrome;
    bool dark = true;
};
const std::vector<WelcomeSwatch>& welcome_swatches();

}  // namespace tavrik
