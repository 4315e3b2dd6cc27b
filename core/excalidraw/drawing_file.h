#pragma once
// The Excalidraw file: a lenient reader that keeps every member it does not own, and a writer
// that always writes one layout (two-space indentation, keys in byte order, one line feed at
// the end). Owned numbers are rounded to two decimals on the way out.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/excalidraw/drawing.h"
#include "shared/result.h"

namespace tavrik {

// What "source" says in a drawing that has none.
inline constexpr std::string_view kDrawingSource = "https://tavrik.app";

struct DrawingRead {
    Drawing drawing;
    // Members of "elements" that were not elements (no text "type"): a save would lose them.
    std::size_t dropped = 0;
};

// "this isn't an Excalidraw drawing" (not an object), or that and ": " with the JSON fault.
Result<DrawingRead> read_drawing(std::string_view text);
// A blank text (empty or white space only) is an empty drawing.
Result<DrawingRead> read_drawing_or_empty(std::string_view text);

std::optional<DrawingElement> read_element(const JsonValue& value);
JsonObject write_element(const DrawingElement& element);
std::string write_drawing(const Drawing& drawing);

// A number as written: round(v × 100) / 100 in doubles, halves away from zero.
double rounded_number(float value);

}  // namespace tavrik
