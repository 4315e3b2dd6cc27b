#pragma once
// The Excalidraw file: a lenient reader that keeps every member it does not own, and a writer
// that always writes one layout (two-space indentation, keys in byte order, one line feed at
// the end). Owned numbers an edit set are rounded to two decimals on the way out; an element
// read from a file keeps the numbers it had there while they hold, and gets no default member
// its file lacked.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/excalidraw/drawing.h"
#include "shared/result.h"

namespace tavrik {

// The longest drawing file that is opened for editing: a drawing is held at many times its
// file's size (a 31 MB file of 70,000 shapes takes about 1.6 GB in a sanitizer build), so a
// longer one is refused before it is read.
inline constexpr std::uint64_t kDrawingFileLimit = 32ull * 1024 * 1024;
// "{name} is {n} MB: drawings open up to 32 MB, since one takes many times its size in memory".
std::string drawing_too_large_text(std::string_view name, std::uint64_t bytes);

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

// What a drawing keeps when its elements are replaced: the drawing without its elements, the
// count read_drawing drops, and whether its elements, as read_drawing reads them, are
// `replacing`. Its elements are read only up to the first that differs, not kept.
struct DrawingReplaced {
    Drawing drawing;
    std::size_t dropped = 0;
    bool same = false;
};
// As read_drawing_or_empty, with its failures.
Result<DrawingReplaced> read_drawing_replaced(std::string_view text, const std::vector<DrawingElement>& replacing);

std::optional<DrawingElement> read_element(const JsonValue& value);
JsonObject write_element(const DrawingElement& element);
std::string write_drawing(const Drawing& drawing);

// A number as written: round(v × 100) / 100 in doubles, halves away from zero.
double rounded_number(float value);

}  // namespace tavrik
