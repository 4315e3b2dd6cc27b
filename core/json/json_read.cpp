#include "core/json/json_read.h"

#include "core/json/json_tree_builder.h"

namespace tavrik {
namespace {

// Builds the value on nlohmann's SAX interface, so that nesting is limited before it is built.
class JsonBuilder : public JsonTreeBuilder<JsonBuilder> {};

}  // namespace

Result<JsonValue> read_json(std::string_view text) {
    JsonBuilder builder;
    if (!run_json_sax(text, builder, builder.error)) return make_error(builder.error);
    return std::move(builder.root);
}

}  // namespace tavrik
