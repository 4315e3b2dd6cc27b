#pragma once
// Reading plain records from JSON, strictly: a record is its name and its fields in table
// order, each with a reader and a presence rule.
//
// - From an object: keys in any order; a key the record does not name is skipped with its
//   value; a named key given twice is "duplicate field `k`"; a missing required key is
//   "missing field `k`"; an optional key that is missing or null is absent; a defaulted key
//   may be missing but, when given, must have its type (null too is refused).
// - From an array of the values in table order: optional and defaulted values may be left
//   off the end; too few or too many values are "invalid length N, expected struct R with
//   M elements".
// - Counts are JSON integers without fraction or exponent within their width; an enumeration
//   is one of its strings, or an object whose only key is that string with a null value.
// One bad value fails the whole text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/json_tree.h"
#include "shared/result.h"

namespace tavrik {

// "invalid type: <described>, expected <expected>".
Error json_type_error(const JsonNode& node, std::string_view expected);
// "unknown variant `x`, expected one of `a`, `b`" (or "`a` or `b`", or "`a`").
Error unknown_variant_error(std::string_view text, std::span<const std::string_view> names);

Result<std::string> json_text(const JsonNode& node);
Result<bool> json_bool(const JsonNode& node);
Result<std::uint64_t> json_u64(const JsonNode& node);
Result<std::uint32_t> json_u32(const JsonNode& node);
Result<std::uint8_t> json_u8(const JsonNode& node);
// An enumeration's index in `names`.
Result<std::size_t> json_variant(const JsonNode& node, std::span<const std::string_view> names);

template <typename T, typename F>
Result<std::vector<T>> json_list(const JsonNode& node, F element) {
    if (!node.is_array()) return json_type_error(node, "a sequence");
    std::vector<T> out;
    out.reserve(node.items.size());
    for (const JsonNode& item : node.items) {
        auto r = element(item);
        if (!r) return std::move(r).take_error();
        out.push_back(std::move(r).value());
    }
    return out;
}

// An object of text keys to values; a key given twice keeps its later value.
template <typename T, typename F>
Result<std::map<std::string, T>> json_map(const JsonNode& node, F element) {
    if (!node.is_object()) return json_type_error(node, "a map");
    std::map<std::string, T> out;
    for (std::size_t i = 0; i < node.items.size(); ++i) {
        auto r = element(node.items[i]);
        if (!r) return std::move(r).take_error();
        out.insert_or_assign(node.keys[i], std::move(r).value());
    }
    return out;
}

enum class FieldPresence : std::uint8_t { Required, Optional, Defaulted };

template <typename T>
struct RecordField {
    std::string_view name;
    std::function<Result<void>(const JsonNode&, T&)> read;
    FieldPresence presence = FieldPresence::Required;
};

template <typename T>
struct RecordForm {
    std::string_view name;  // "Local": messages say "struct Local"
    std::vector<RecordField<T>> fields;
};

// A field stored into a member (plain or optional) by a value reader.
template <typename T, typename M, typename R>
RecordField<T> record_field(std::string_view name, M T::*member, R reader,
                            FieldPresence presence = FieldPresence::Required) {
    return RecordField<T>{name,
                          [member, reader](const JsonNode& node, T& record) -> Result<void> {
                              auto r = reader(node);
                              if (!r) return std::move(r).take_error();
                              record.*member = std::move(r).value();
                              return {};
                          },
                          presence};
}

// A reader of a record, for nesting one record in another or in a list.
template <typename T>
auto record_reader(const RecordForm<T>& form);

namespace detail {
Error duplicate_field_error(std::string_view key);
Error missing_field_error(std::string_view key);
Error invalid_length_error(std::size_t found, std::string_view record, std::size_t count);
}  // namespace detail

template <typename T>
Result<T> read_record(const JsonNode& node, const RecordForm<T>& form) {
    T record{};
    const std::size_t count = form.fields.size();
    auto read_one = [&](std::size_t i, const JsonNode& value) -> Result<void> {
        const RecordField<T>& f = form.fields[i];
        if (value.is_null() && f.presence == FieldPresence::Optional) return {};
        return f.read(value, record);
    };
    if (node.is_object()) {
        std::vector<bool> seen(count, false);
        for (std::size_t k = 0; k < node.keys.size(); ++k) {
            std::size_t i = 0;
            while (i < count && form.fields[i].name != node.keys[k]) ++i;
            if (i == count) continue;
            if (seen[i]) return detail::duplicate_field_error(node.keys[k]);
            seen[i] = true;
            if (auto r = read_one(i, node.items[k]); !r) return std::move(r).take_error();
        }
        for (std::size_t i = 0; i < count; ++i)
            if (!seen[i] && form.fields[i].presence == FieldPresence::Required)
                return detail::missing_field_error(form.fields[i].name);
        return record;
    }
    if (node.is_array()) {
        const std::size_t n = node.items.size();
        if (n > count) return detail::invalid_length_error(n, form.name, count);
        for (std::size_t i = 0; i < count; ++i) {
            if (i >= n) {
                if (form.fields[i].presence == FieldPresence::Required)
                    return detail::invalid_length_error(n, form.name, count);
                continue;
            }
            if (auto r = read_one(i, node.items[i]); !r) return std::move(r).take_error();
        }
        return record;
    }
    return json_type_error(node, "struct " + std::string(form.name));
}

template <typename T>
auto record_reader(const RecordForm<T>& form) {
    return [&form](const JsonNode& node) { return read_record(node, form); };
}

// A whole text holding one record.
template <typename T>
Result<T> read_record_text(std::string_view text, const RecordForm<T>& form) {
    Result<JsonNode> tree = read_json_tree(text);
    if (!tree) return std::move(tree).take_error();
    return read_record(*tree, form);
}

// An enumeration reader for a record field: `names` in the enumeration's order.
template <typename E, std::size_t N>
auto json_enum(const std::string_view (&names)[N]) {
    return [&names](const JsonNode& node) -> Result<E> {
        Result<std::size_t> i = json_variant(node, names);
        if (!i) return std::move(i).take_error();
        return static_cast<E>(*i);
    };
}

}  // namespace tavrik
