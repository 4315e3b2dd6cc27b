#pragma once
// A drawing in memory: the elements of an Excalidraw file and every member of the file the
// records do not own, kept as JSON and written back. Coordinates are drawing units.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_value.h"

namespace tavrik {

enum class ElementKind : std::uint8_t { rectangle, diamond, ellipse, arrow, line, freedraw, text, image, other };

// The file's "type" word of a kind; `other` has none of its own (the element keeps it).
std::string_view element_kind_word(ElementKind kind);
// The kind whose word equals the text exactly; `other` for any other text.
ElementKind element_kind_of(std::string_view word);
// Arrows, lines and pen strokes carry points.
bool is_linear_kind(ElementKind kind);

struct DrawingPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const DrawingPoint&, const DrawingPoint&) = default;
};

// How an element stood in the file it was read from: the members it had (a bit for each key a
// drawing writes, in the order of those keys) and its numbers as written there (x, y, width,
// height, angle, strokeWidth, roughness, opacity, fontSize). A save adds no default the file
// lacked, and writes a number as it was while it still stands for the element's value.
struct ElementForm {
    std::uint64_t had = 0;
    std::array<JsonValue, 9> numbers;
};
// The form is how the element was written, not what it is: elements of the same values are
// equal whatever their files said.
struct KeptForm {
    std::shared_ptr<const ElementForm> form;
    friend bool operator==(const KeptForm&, const KeptForm&) { return true; }
};

struct DrawingElement {
    std::string id;
    ElementKind kind = ElementKind::rectangle;
    std::string otherType;  // the "type" word of an `other` element, kept exactly
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float angle = 0.0f;
    std::string strokeColor = "#1e1e1e";
    std::string backgroundColor = "transparent";
    std::string fillStyle = "solid";
    float strokeWidth = 2.0f;
    std::string strokeStyle = "solid";
    float roughness = 1.0f;
    float opacity = 100.0f;
    std::uint32_t seed = 1;
    std::vector<DrawingPoint> points;
    std::optional<std::string> startArrowhead;
    std::optional<std::string> endArrowhead;
    std::string text;
    float fontSize = 20.0f;
    std::uint32_t fontFamily = 1;
    std::string textAlign = "left";
    std::optional<std::string> containerId;
    std::vector<std::string> groupIds;
    bool isDeleted = false;
    bool locked = false;
    bool rounded = false;
    JsonObject extra;
    KeptForm read_form;  // none for an element made here

    // The element's "type" word.
    std::string_view type_word() const;
    friend bool operator==(const DrawingElement&, const DrawingElement&) = default;
};

struct Drawing {
    std::vector<DrawingElement> elements;
    std::optional<std::string> viewBackgroundColor;
    JsonObject extra;     // top-level members other than "elements" and "appState"
    JsonObject appState;  // as read, whole
    friend bool operator==(const Drawing&, const Drawing&) = default;
};

// The box of an element: min x, min y, max x, max y.
struct ElementBox {
    float min_x = 0.0f, min_y = 0.0f, max_x = 0.0f, max_y = 0.0f;
    friend bool operator==(const ElementBox&, const ElementBox&) = default;
};

}  // namespace tavrik
