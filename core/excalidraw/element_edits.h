#pragma once
// Operations on drawing elements shared by the drawing editor and plugin requests: fresh
// elements, elements from plain data, patches, change marks, bound text, removal and boxes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/excalidraw/drawing.h"
#include "shared/result.h"

namespace tavrik {

DrawingElement new_element(ElementKind kind, float x, float y, float width, float height);

// Nothing, or the message for the first member (in key order) of the wrong type.
std::optional<std::string> check_element_fields(const JsonObject& object);
Result<DrawingElement> element_from_value(const JsonValue& value);
Result<DrawingElement> apply_element_changes(const DrawingElement& element, const JsonObject& patch);
// Sets the kept "version", "versionNonce" and "updated" (Unix milliseconds).
void touch_element(DrawingElement& element, std::uint64_t now_ms);
// Replaces the text and drops a kept "originalText".
void set_element_text(DrawingElement& element, std::string text);
void center_bound_text(std::vector<DrawingElement>& elements);
// Removes the elements with the ids and the texts bound inside them; cuts references to them.
void remove_drawing_elements(std::vector<DrawingElement>& elements, const std::vector<std::string>& ids);

ElementBox element_bounds(const DrawingElement& element);
// Over the elements not deleted; none when there is none.
std::optional<ElementBox> drawing_bounds(const Drawing& drawing);
std::optional<ElementBox> elements_bounds(const std::vector<DrawingElement>& elements);

// A text's lines: split at line feeds, a carriage return before one dropped, no empty last
// line after a final line feed (an empty text has none).
std::vector<std::string> drawing_text_lines(std::string_view text);

}  // namespace tavrik
