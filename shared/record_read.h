#pragma once
// Reading plain records from JSON, strictly, by the record readers of shared/record_form.h: a
// record is its name and its fields in table order, each with a reader and a presence rule.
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
// - Lists and maps are read_list and read_map; a map's key given twice keeps its later value.
// One bad value fails the whole text.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/json_tree.h"
#include "shared/record_form.h"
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

// JSON as a node kind of the record readers: fields are required
// unless they say otherwise, unknown keys are skipped, and the first problem ends the read.
inline constexpr RecordRules kJsonRecordRules{.presence = FieldPresence::Required,
                                              .skip_unknown = true,
                                              .every_problem = false,
                                              .long_arrays_refused = true};

struct JsonRecords : records::Kind<JsonNode, Error, kJsonRecordRules> {
    template <typename T>
    using Result = tavrik::Result<T>;

    template <typename F>
    static void each_entry(const JsonNode& node, F f) {
        for (std::size_t k = 0; k < node.keys.size(); ++k)
            if (!f(node.keys[k], node.items[k])) return;
    }
    static Error error(std::string message, const JsonNode&) { return make_error(std::move(message)); }
    static Error type_error(const JsonNode& node, std::string_view expected) {
        return json_type_error(node, expected);
    }
    // "invalid length N, expected struct R with M elements", N the values given.
    static Error length_error(const JsonNode&, std::size_t given, std::size_t field,
                              std::string_view record, std::size_t count);
};

JsonRecords record_kind(const JsonNode&);  // for kind_of: declared, never called

template <typename T>
using RecordField = records::Field<JsonRecords, T>;
template <typename T>
using RecordForm = records::Form<JsonRecords, T>;

// A field stored into a member (plain or optional) by a value reader.
template <typename T, typename M, typename R>
RecordField<T> record_field(std::string_view name, M T::*member, R reader,
                            FieldPresence presence = FieldPresence::Required) {
    return records::field<JsonRecords>(name, member, std::move(reader), presence);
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
