#include "core/json/json_read.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "shared/json_sax.h"

namespace tavrik {
namespace {

// Builds the value on nlohmann's SAX interface, so that nesting is limited before it is built.
class JsonBuilder : public JsonSaxStack<JsonBuilder, JsonValue> {
public:
    JsonBuilder()
        : JsonSaxStack(kMaxJsonDepth, fmt::format("arrays and objects nest deeper than {} levels", kMaxJsonDepth)) {}

    bool null() { return place(JsonValue(nullptr)); }
    bool boolean(bool v) { return place(JsonValue(v)); }
    bool number_integer(number_integer_t v) { return place(JsonValue(v)); }
    bool number_unsigned(number_unsigned_t v) { return place(JsonValue(v)); }
    bool number_float(number_float_t v, const string_t&) { return place(JsonValue(v)); }
    bool string(string_t& v) { return place(JsonValue(std::move(v))); }
    bool start_object(std::size_t) { return open(JsonValue::object()); }
    bool start_array(std::size_t) { return open(JsonValue::array()); }

    bool key(string_t& k) {
        // Repeated keys: the later value replaces the earlier one.
        member_ = &(*stack_.back()->get_ptr<JsonObject*>())[k];
        *member_ = nullptr;
        return true;
    }

    JsonValue* slot() {
        if (stack_.empty()) return &root;
        JsonValue& top = *stack_.back();
        if (top.is_array()) {
            top.get_ptr<JsonValue::array_t*>()->emplace_back();
            return &top.get_ptr<JsonValue::array_t*>()->back();
        }
        return member_;
    }

private:
    JsonValue* member_ = nullptr;
};

}  // namespace

Result<JsonValue> read_json(std::string_view text) {
    JsonBuilder builder;
    if (!run_json_sax(text, builder, builder.error)) return make_error(builder.error);
    return std::move(builder.root);
}

}  // namespace tavrik
