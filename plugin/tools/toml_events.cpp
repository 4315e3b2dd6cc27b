// Reads a TOML document on standard input and prints, one JSON object a line, every key and
// value with its kind, decoded value and byte range; or the error with its byte range and
// message, exiting 1. Used by the reader's tests and for checking it from outside.

#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "plugin/toml/number_literal.h"
#include "plugin/toml/parser.h"
#include "shared/number.h"

using namespace tavrik;
using namespace tavrik::toml;

namespace {

nlohmann::json decoded(const Node& n) {
    switch (n.kind) {
        case NodeKind::String:
        case NodeKind::DateTime: return n.text;
        case NodeKind::Boolean: return n.boolean;
        case NodeKind::Integer: {
            auto v = convert_integer(n.text);
            return v ? nlohmann::json(integer_decimal(*v)) : nlohmann::json("overflow");
        }
        case NodeKind::Float: {
            auto v = convert_float(n.text);
            return v ? nlohmann::json(plain_decimal_with_point(*v)) : nlohmann::json("overflow");
        }
        default: return nullptr;
    }
}

void emit(const Node& n, nlohmann::json& path, bool keyed) {
    nlohmann::json line{{"path", path}, {"kind", node_kind_name(n.kind)},
                        {"start", n.range.start.value}, {"end", n.range.end.value}};
    if (keyed) {
        line["key_start"] = n.key_range.start.value;
        line["key_end"] = n.key_range.end.value;
    }
    auto v = decoded(n);
    if (!v.is_null()) line["value"] = v;
    std::cout << line.dump() << '\n';
    if (n.is_table()) {
        for (const auto& [k, child] : n.entries) {
            path.push_back(k);
            emit(child, path, true);
            path.erase(path.end() - 1);
        }
    } else if (n.is_array()) {
        for (std::size_t i = 0; i < n.items.size(); ++i) {
            path.push_back(i);
            emit(n.items[i], path, false);
            path.erase(path.end() - 1);
        }
    }
}

}  // namespace

int main() {
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    auto doc = parse_toml(text);
    if (!doc) {
        const auto& e = doc.error();
        nlohmann::json line{{"error", e.message}};
        if (e.range) {
            line["start"] = e.range->start.value;
            line["end"] = e.range->end.value;
        }
        std::cout << line.dump() << '\n';
        return 1;
    }
    nlohmann::json path = nlohmann::json::array();
    emit(doc.value(), path, false);
    return 0;
}
