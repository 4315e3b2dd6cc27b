#pragma once
// A parsed document in toml-test's tagged JSON: tables as objects, arrays as arrays, and
// each scalar as {"type", "value"} with integers in decimal and floats as their literal.

#include <string>

#include <nlohmann/json.hpp>

#include "plugin/toml/document.h"
#include "plugin/toml/number_literal.h"

namespace tavrik::toml {

inline std::string datetime_type(const std::string& text) {
    bool date = text.size() >= 10 && text[4] == '-';
    bool time = text.find(':') != std::string::npos;
    if (!time) return "date-local";
    if (!date) return "time-local";
    bool offset = text.substr(19).find_first_of("Z+-") != std::string::npos;
    return offset ? "datetime" : "datetime-local";
}

inline nlohmann::json tagged(const Node& n) {
    using nlohmann::json;
    switch (n.kind) {
        case NodeKind::Table: {
            json o = json::object();
            for (const auto& [k, v] : n.entries) o[k] = tagged(v);
            return o;
        }
        case NodeKind::Array: {
            json a = json::array();
            for (const auto& v : n.items) a.push_back(tagged(v));
            return a;
        }
        case NodeKind::String: return {{"type", "string"}, {"value", n.text}};
        case NodeKind::Boolean: return {{"type", "bool"}, {"value", n.boolean ? "true" : "false"}};
        case NodeKind::Integer: {
            auto v = convert_integer(n.text);
            return {{"type", "integer"}, {"value", v ? integer_decimal(*v) : "beyond"}};
        }
        case NodeKind::Float: return {{"type", "float"}, {"value", n.text}};
        case NodeKind::DateTime: return {{"type", datetime_type(n.text)}, {"value", n.text}};
    }
    return nullptr;
}

}  // namespace tavrik::toml
