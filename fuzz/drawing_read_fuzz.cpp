// The Excalidraw reader on arbitrary bytes: no crash; the elements it reads (their points read
// beside the tree) are those the whole JSON tree gives; what it reads is written so that
// reading it again loses nothing and writes the same text; every element's shapes stay bounded.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/drawing_shapes.h"
#include "core/excalidraw/drawing_svg.h"
#include "core/json/json_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tavrik::Result<tavrik::DrawingRead> read = tavrik::read_drawing(text);
    if (!read) return 0;
    const tavrik::Result<tavrik::JsonValue> tree = tavrik::read_json(text);
    if (!tree || !tree->is_object()) __builtin_trap();
    std::size_t kept = 0;
    if (auto elements = tree->find("elements"); elements != tree->end() && elements->is_array()) {
        for (const tavrik::JsonValue& item : *elements) {
            const std::optional<tavrik::DrawingElement> e = tavrik::read_element(item);
            if (!e) continue;
            if (kept >= read->drawing.elements.size()) __builtin_trap();
            const tavrik::DrawingElement& got = read->drawing.elements[kept++];
            if (got.kind != e->kind || got.points != e->points || got.extra != e->extra) __builtin_trap();
        }
    }
    if (kept != read->drawing.elements.size()) __builtin_trap();
    const std::string written = tavrik::write_drawing(read->drawing);
    tavrik::Result<tavrik::DrawingRead> again = tavrik::read_drawing(written);
    if (!again || again->dropped != 0 || again->drawing.elements.size() != read->drawing.elements.size()) __builtin_trap();
    if (tavrik::write_drawing(again->drawing) != written) __builtin_trap();
    for (const tavrik::DrawingElement& e : read->drawing.elements) {
        std::vector<tavrik::DrawingShape> shapes;
        tavrik::element_shapes(e, shapes);
        // Two hachure sweeps of at most 4000 lines and a scan line each, outlines and heads.
        if (shapes.size() > 2 * 4100 + 16) __builtin_trap();
    }
    (void)tavrik::drawing_to_svg(read->drawing, size % 2 == 0, 16.0f);
    return 0;
}
