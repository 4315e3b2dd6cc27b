// Plugin view descriptions from arbitrary JSON: reading never crashes, and the tree it gives
// never holds more than 2000 parts nor nests below the 16 levels under its top.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/value/plain_json.h"
#include "ui/views/view_parts/view_part.h"

namespace {

using namespace tavrik;

// The parts of the tree read from the description (an enter motion's wrapper is the part's
// own), and the deepest level of one.
void measure(const ViewPart& part, int depth, std::size_t& parts, int& deepest) {
    const auto* entering = std::get_if<view_part::Entering>(&part.data);
    if (entering) return measure(*entering->inner, depth, parts, deepest);
    // A part past the limit stands as one error part, read from nothing.
    const auto* error = std::get_if<view_part::Error>(&part.data);
    if (!error || error->text != "a view has at most 2000 parts") ++parts;
    if (depth > deepest) deepest = depth;
    auto children = [&](const std::vector<ViewPart>& items) {
        for (const ViewPart& item : items) measure(item, depth + 1, parts, deepest);
    };
    if (const auto* c = std::get_if<view_part::Column>(&part.data)) children(c->items);
    if (const auto* c = std::get_if<view_part::Columns>(&part.data)) children(c->items);
    if (const auto* f = std::get_if<view_part::Fold>(&part.data)) children(f->items);
    if (const auto* p = std::get_if<view_part::Page>(&part.data)) measure(*p->view, depth + 1, parts, deepest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return 0;
    const auto value = json_to_data(json);
    if (!value) return 0;
    const ViewPart part = parse_view(*value);
    std::size_t parts = 0;
    int deepest = 0;
    measure(part, 0, parts, deepest);
    if (parts > kMaxViewParts) __builtin_trap();
    if (deepest > kMaxViewDepth + 1) __builtin_trap();
    (void)parse_list_items(*value);
    return 0;
}
