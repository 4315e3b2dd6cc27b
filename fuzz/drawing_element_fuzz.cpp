// Plain element data as a plugin sends it: [element, patch] on arbitrary bytes. No crash; an
// element made from data and patched writes a JSON object that reads back to itself.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/drawing_shapes.h"
#include "core/excalidraw/element_edits.h"
#include "core/json/json_read.h"

namespace {

void check_round_trip(const tavrik::DrawingElement& e) {
    const tavrik::JsonObject written = tavrik::write_element(e);
    std::optional<tavrik::DrawingElement> back = tavrik::read_element(tavrik::JsonValue(written));
    if (!back || tavrik::write_element(*back) != written) __builtin_trap();
    std::vector<tavrik::DrawingShape> shapes;
    tavrik::element_shapes(e, shapes);
    if (shapes.size() > 2 * 4100 + 16) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrik::Result<tavrik::JsonValue> value = tavrik::read_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value || !value->is_array() || value->empty()) return 0;
    tavrik::Result<tavrik::DrawingElement> made = tavrik::element_from_value((*value)[0]);
    if (!made) return 0;
    check_round_trip(*made);
    if (value->size() < 2 || !(*value)[1].is_object()) return 0;
    tavrik::Result<tavrik::DrawingElement> patched =
        tavrik::apply_element_changes(*made, (*value)[1].get_ref<const tavrik::JsonObject&>());
    if (!patched) return 0;
    tavrik::touch_element(*patched, 1);
    check_round_trip(*patched);
    return 0;
}
