#include "plugin/toml/record_reader.h"

#include <limits>

#include "plugin/toml/number_literal.h"
#include "shared/number.h"
#include "shared/quote.h"

namespace tavrik::toml {

namespace {

std::string_view width_name(IntegerWidth w) { return w == IntegerWidth::I128 ? "i128" : "u128"; }

}  // namespace

std::string describe_value(const Node& node) {
    switch (node.kind) {
        case NodeKind::String: {
            std::string text = "string ";
            append_escaped_quoted(text, node.text, ControlEscape::Braced);
            return text;
        }
        case NodeKind::Integer: {
            auto v = convert_integer(node.text);
            return "integer `" + (v ? integer_decimal(*v) : node.text) + "`";
        }
        case NodeKind::Float: {
            auto v = convert_float(node.text);
            return "floating point `" + (v ? plain_decimal_with_point(*v) : node.text) + "`";
        }
        case NodeKind::Boolean: return std::string("boolean `") + (node.boolean ? "true" : "false") + "`";
        case NodeKind::Array: return "sequence";
        case NodeKind::Table:
        case NodeKind::DateTime: return "map";
    }
    return "map";
}

ManifestReadError read_error(std::string message, const Node& node) {
    return ManifestReadError{std::move(message), node.range, {}, nullptr, {}};
}

std::optional<ManifestReadError> number_fault(const Node& node, std::string_view expected) {
    if (node.kind == NodeKind::Integer) {
        auto v = convert_integer(node.text);
        if (!v) return read_error("integer number overflowed", node);
        if (v->width == IntegerWidth::I128 || v->width == IntegerWidth::U128) {
            return read_error("invalid type: integer `" + integer_decimal(*v) + "` as " +
                                  std::string(width_name(v->width)) + ", expected " + std::string(expected),
                              node);
        }
    } else if (node.kind == NodeKind::Float) {
        if (!convert_float(node.text)) return read_error("floating-point number overflowed", node);
    }
    return std::nullopt;
}

ManifestReadError invalid_type(const Node& node, std::string_view expected) {
    if (auto fault = number_fault(node, expected)) return std::move(*fault);
    return read_error("invalid type: " + describe_value(node) + ", expected " + std::string(expected), node);
}

namespace detail {

void prepend_key(ManifestReadError& e, std::string_view key) {
    e.key_path.insert(e.key_path.begin(), std::string(key));
    for (ManifestReadError& more : e.more) more.key_path.insert(more.key_path.begin(), std::string(key));
}

}  // namespace detail

void DocumentRecords::in_entry(ManifestReadError& e, std::string_view key, const Node& value) {
    if (!e.range) e.range = value.range;
    detail::prepend_key(e, key);
}

ManifestReadError DocumentRecords::length_error(const Node& node, std::size_t, std::size_t field,
                                                std::string_view record, std::size_t count) {
    return read_error("invalid length " + std::to_string(field) + ", expected struct " + std::string(record) +
                          " with " + std::to_string(count) + (count == 1 ? " element" : " elements"),
                      node);
}

ReadResult<std::string> read_text(const Node& node) {
    if (node.kind != NodeKind::String) return invalid_type(node, "a string");
    return node.text;
}

ReadResult<bool> read_bool(const Node& node) {
    if (node.kind != NodeKind::Boolean) return invalid_type(node, "a boolean");
    return node.boolean;
}

ReadResult<double> read_f64(const Node& node) {
    if (node.kind == NodeKind::Float) {
        auto v = convert_float(node.text);
        if (!v) return read_error("floating-point number overflowed", node);
        return *v;
    }
    if (node.kind == NodeKind::Integer) {
        auto v = convert_integer(node.text);
        if (!v) return read_error("integer number overflowed", node);
        if (v->width == IntegerWidth::I64) return static_cast<double>(integer_i64(*v));
        if (v->width == IntegerWidth::U64) return static_cast<double>(static_cast<unsigned long long>(v->magnitude));
    }
    return invalid_type(node, kFloatName);
}

ReadResult<std::uint64_t> read_u64(const Node& node) {
    if (node.kind == NodeKind::Integer) {
        auto v = convert_integer(node.text);
        if (v && v->width == IntegerWidth::I64 && v->negative)
            return read_error("invalid value: " + describe_value(node) + ", expected " + std::string(kCountName), node);
        if (v && (v->width == IntegerWidth::I64 || v->width == IntegerWidth::U64))
            return static_cast<std::uint64_t>(v->magnitude);
    }
    return invalid_type(node, kCountName);
}

ReadResult<std::uint64_t> read_i64_count(const Node& node) {
    auto r = read_u64(node);
    if (r && r.value() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return read_error("number too large to fit in target type", node);
    return r;
}

ReadResult<std::vector<std::string>> read_text_list(const Node& node) {
    return read_list<std::string>(node, read_text);
}

ReadResult<std::map<std::string, std::string>> read_text_table(const Node& node) {
    if (node.kind == NodeKind::DateTime) return std::map<std::string, std::string>{{std::string(kDateTimeKey), node.text}};
    return read_map<std::string>(node, read_text);
}

ReadResult<std::pair<std::string, std::string>> read_text_pair(const Node& node) {
    constexpr std::string_view expected = "an array of length 2";
    if (!node.is_array()) return invalid_type(node, expected);
    if (node.items.size() < 2)
        return read_error("invalid length " + std::to_string(node.items.size()) + ", expected " + std::string(expected), node);
    std::pair<std::string, std::string> out;
    for (int i = 0; i < 2; ++i) {
        auto r = read_text(node.items[i]);
        if (!r) return std::move(r).error();
        (i == 0 ? out.first : out.second) = std::move(r).value();
    }
    return out;
}

ReadResult<std::size_t> read_variant(const Node& node, std::span<const std::string_view> names) {
    if (node.kind != NodeKind::String) return invalid_type(node, "a string");
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == node.text) return i;
    return read_error("unknown variant `" + node.text + "`, expected " + expected_names(names), node);
}

std::optional<ManifestReadError> take_whole(const Node& node) {
    // Iterative: the document's nesting bound keeps this small, but fuzzed input is deep.
    std::vector<const Node*> stack{&node};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (auto fault = number_fault(*n, "any value")) return fault;
        for (const auto& item : n->items) stack.push_back(&item);
        for (const auto& [k, v] : n->entries) stack.push_back(&v);
    }
    return std::nullopt;
}

namespace {

// A store file keeps exactly what it can write back: a date-time is its text and an
// integer beyond i64 fits no kind.
struct ValueRules {
    bool store_file = false;
};

ReadResult<Value> store_value(const Node& node, std::size_t depth, ValueRules rules) {
    if (depth > kMaxValueDepth) return read_error("recursion limit", node);
    switch (node.kind) {
        case NodeKind::Boolean: return Value(node.boolean);
        case NodeKind::String: return Value(node.text);
        case NodeKind::DateTime:
            if (rules.store_file) return Value(node.text);
            return Value(ValueMap{{std::string(kDateTimeKey), Value(node.text)}});
        case NodeKind::Integer: {
            auto v = convert_integer(node.text);
            // number_fault converts again, so only for the literals it refuses.
            if (!v || v->width == IntegerWidth::I128 || v->width == IntegerWidth::U128)
                return std::move(*number_fault(node, "any value"));
            if (v->width == IntegerWidth::I64) return Value(static_cast<std::int64_t>(integer_i64(*v)));
            if (rules.store_file) return read_error("data did not match any variant of untagged enum Value", node);
            return Value(static_cast<double>(static_cast<unsigned long long>(v->magnitude)));
        }
        case NodeKind::Float: {
            auto v = convert_float(node.text);
            if (!v) return read_error("floating-point number overflowed", node);
            return Value(*v);
        }
        case NodeKind::Array: {
            ValueList list;
            list.reserve(node.items.size());
            for (const auto& item : node.items) {
                auto r = store_value(item, depth + 1, rules);
                if (!r) return std::move(r).error();
                list.push_back(std::move(r).value());
            }
            return Value(std::move(list));
        }
        case NodeKind::Table: {
            ValueMap map;
            for (const auto& [key, v] : node.entries) {
                auto r = store_value(v, depth + 1, rules);
                if (!r) {
                    ManifestReadError e = std::move(r).error();
                    detail::prepend_key(e, key);
                    return e;
                }
                // The entries come in the map's own order: each goes in at the end.
                map.emplace_hint(map.end(), key, std::move(r).value());
            }
            return Value(std::move(map));
        }
    }
    return read_error("data did not match any variant of untagged enum Value", node);
}

}  // namespace

ReadResult<Value> deserialize_store_value(const Node& node) {
    if (auto fault = take_whole(node)) return std::move(*fault);
    return store_value(node, 1, {});
}

ReadResult<Value> read_store_file_value(const Node& node) {
    // store_value checks each number as it meets it.
    return store_value(node, 1, ValueRules{.store_file = true});
}

}  // namespace tavrik::toml
