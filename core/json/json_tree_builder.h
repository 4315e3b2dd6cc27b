#pragma once
// The tree the strict JSON reader builds, on nlohmann's SAX interface, for readers that take
// some values out of the tree as they are read: `Derived` hides the callbacks it handles
// itself and calls these for the rest (read_json uses it as it stands).

#include <string>

#include <fmt/format.h>

#include "core/json/json_read.h"
#include "core/json/json_value.h"
#include "shared/json_sax.h"

namespace tavrik {

template <typename Derived>
class JsonTreeBuilder : public JsonSaxStack<Derived, JsonValue> {
    using Stack = JsonSaxStack<Derived, JsonValue>;

public:
    using typename Stack::number_float_t;
    using typename Stack::number_integer_t;
    using typename Stack::number_unsigned_t;
    using typename Stack::string_t;

    JsonTreeBuilder() : Stack(kMaxJsonDepth, fmt::format("arrays and objects nest deeper than {} levels", kMaxJsonDepth)) {}

    bool null() { return this->place(JsonValue(nullptr)); }
    bool boolean(bool v) { return this->place(JsonValue(v)); }
    bool number_integer(number_integer_t v) { return this->place(JsonValue(v)); }
    bool number_unsigned(number_unsigned_t v) { return this->place(JsonValue(v)); }
    bool number_float(number_float_t v, const string_t&) { return this->place(JsonValue(v)); }
    bool string(string_t& v) { return this->place(JsonValue(std::move(v))); }
    bool start_object(std::size_t) { return this->open(JsonValue::object()); }
    bool start_array(std::size_t) { return this->open(JsonValue::array()); }

    bool key(string_t& k) {
        // Repeated keys: the later value replaces the earlier one.
        member_ = &(*this->stack_.back()->template get_ptr<JsonObject*>())[k];
        *member_ = nullptr;
        return true;
    }

    JsonValue* slot() {
        if (this->stack_.empty()) return &this->root;
        JsonValue& top = *this->stack_.back();
        if (top.is_array()) {
            top.template get_ptr<JsonValue::array_t*>()->emplace_back();
            return &top.template get_ptr<JsonValue::array_t*>()->back();
        }
        return member_;
    }

private:
    JsonValue* member_ = nullptr;
};

}  // namespace tavrik
