#include "shared/record_read.h"

#include <limits>

namespace tavrik {
namespace {

Error invalid_value(const JsonNode& node, std::string_view expected) {
    return make_error("invalid value: " + describe_json(node) + ", expected " +
                      std::string(expected));
}

Result<std::uint64_t> bounded_count(const JsonNode& node, std::uint64_t most,
                                    std::string_view name) {
    if (node.kind == JsonNode::Kind::Negative) return invalid_value(node, name);
    if (node.kind != JsonNode::Kind::Unsigned) return json_type_error(node, name);
    if (node.count > most) return invalid_value(node, name);
    return node.count;
}

}  // namespace

Error json_type_error(const JsonNode& node, std::string_view expected) {
    return make_error("invalid type: " + describe_json(node) + ", expected " +
                      std::string(expected));
}

Error unknown_variant_error(std::string_view text, std::span<const std::string_view> names) {
    return make_error("unknown variant `" + std::string(text) + "`, expected " + expected_names(names));
}

Result<std::string> json_text(const JsonNode& node) {
    if (node.kind != JsonNode::Kind::Text) return json_type_error(node, "a string");
    return node.text;
}

Result<bool> json_bool(const JsonNode& node) {
    if (node.kind != JsonNode::Kind::Bool) return json_type_error(node, "a boolean");
    return node.flag;
}

Result<std::uint64_t> json_u64(const JsonNode& node) {
    return bounded_count(node, std::numeric_limits<std::uint64_t>::max(), "u64");
}

Result<std::uint32_t> json_u32(const JsonNode& node) {
    Result<std::uint64_t> r = bounded_count(node, std::numeric_limits<std::uint32_t>::max(), "u32");
    if (!r) return std::move(r).take_error();
    return static_cast<std::uint32_t>(*r);
}

Result<std::uint8_t> json_u8(const JsonNode& node) {
    Result<std::uint64_t> r = bounded_count(node, 255, "u8");
    if (!r) return std::move(r).take_error();
    return static_cast<std::uint8_t>(*r);
}

Result<std::size_t> json_variant(const JsonNode& node, std::span<const std::string_view> names) {
    const std::string* text = nullptr;
    if (node.kind == JsonNode::Kind::Text) {
        text = &node.text;
    } else if (node.is_object() && node.keys.size() == 1 && node.items[0].is_null()) {
        text = &node.keys[0];
    } else {
        return json_type_error(node, "a variant name");
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == *text) return i;
    return unknown_variant_error(*text, names);
}

Error JsonRecords::length_error(const JsonNode&, std::size_t given, std::size_t, std::string_view record,
                               std::size_t count) {
    return make_error("invalid length " + std::to_string(given) + ", expected struct " + std::string(record) +
                      " with " + std::to_string(count) + " elements");
}

}  // namespace tavrik
