#include "core/json/json_read.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "shared/json_sax.h"

namespace tavrik {
namespace {

// Builds the value on nlohmann's SAX interface, so that nesting is limited before it is built.
class JsonBuilder {
public:
    using number_integer_t = JsonValue::number_integer_t;
    using number_unsigned_t = JsonValue::number_unsigned_t;
    using number_float_t = JsonValue::number_float_t;
    using string_t = JsonValue::string_t;
    using binary_t = JsonValue::binary_t;

    JsonValue root;
    std::string error;

    bool null() { return place(JsonValue(nullptr)); }
    bool boolean(bool v) { return place(JsonValue(v)); }
    bool number_integer(number_integer_t v) { return place(JsonValue(v)); }
    bool number_unsigned(number_unsigned_t v) { return place(JsonValue(v)); }
    bool number_float(number_float_t v, const string_t&) { return place(JsonValue(v)); }
    bool string(string_t& v) { return place(JsonValue(std::move(v))); }
    bool binary(binary_t&) { return fail("binary values aren't JSON"); }

    bool start_object(std::size_t) { return open(JsonValue::object()); }
    bool start_array(std::size_t) { return open(JsonValue::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& k) {
        // Repeated keys: the later value replaces the earlier one.
        member_ = &(*stack_.back()->get_ptr<JsonObject*>())[k];
        *member_ = nullptr;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        return fail(json_error_text(e));
    }

private:
    std::vector<JsonValue*> stack_;
    JsonValue* member_ = nullptr;

    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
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

    bool place(JsonValue v) {
        *slot() = std::move(v);
        return true;
    }

    bool open(JsonValue container) {
        if (stack_.size() >= kMaxJsonDepth)
            return fail(
                fmt::format("arrays and objects nest deeper than {} levels", kMaxJsonDepth));
        JsonValue* at = slot();
        *at = std::move(container);
        stack_.push_back(at);
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }
};

}  // namespace

Result<JsonValue> read_json(std::string_view text) {
    JsonBuilder builder;
    if (!run_json_sax(text, builder, builder.error)) return make_error(builder.error);
    return std::move(builder.root);
}

}  // namespace tavrik
