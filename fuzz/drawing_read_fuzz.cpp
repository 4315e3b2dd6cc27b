// The Excalidraw reader on arbitrary bytes: no crash; what it reads is written so that reading
// it again loses nothing and writes the same text; every element's shapes stay bounded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/drawing_shapes.h"
#include "core/excalidraw/drawing_svg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tavrik::Result<tavrik::DrawingRead> read = tavrik::read_drawing(text);
    if (!read) return 0;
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
