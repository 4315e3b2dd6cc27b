#pragma once
// Reading plain records from a parsed TOML document, by the record readers of
// shared/record_form.h. A record is data: its name and its fields in declared order, each
// with a reader and a presence rule. A record is read from a table (keys visited in byte
// order, unknown keys refused or skipped, missing required keys checked last) or from an array
// of its values in declared order. A failure is a ManifestReadError with the innermost range
// and the key path it travelled through; a table's and a list's further problems come with
// the first.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value/value.h"
#include "plugin/toml/document.h"
#include "plugin/toml/read_error.h"
#include "shared/record_form.h"

namespace tavrik::toml {

// The key under which a date-time is shown to fields as a one-entry table.
inline constexpr std::string_view kDateTimeKey = "$__toml_private_datetime";

// Short names of the number kinds in messages.
inline constexpr std::string_view kCountName = "u64";
inline constexpr std::string_view kFloatName = "f64";

// How a value is described in a wrong-type message: string "…", integer `1`, map, …
// An integer or float literal that does not convert gives no description: see
// number_fault.
std::string describe_value(const Node& node);

// The overflow or 128-bit failure of a number literal, when there is one.
std::optional<ManifestReadError> number_fault(const Node& node, std::string_view expected);

ManifestReadError read_error(std::string message, const Node& node);
// "invalid type: <described>, expected <expected>", or the number's own failure.
ManifestReadError invalid_type(const Node& node, std::string_view expected);

// ---- field kinds ----
ReadResult<std::string> read_text(const Node& node);
ReadResult<bool> read_bool(const Node& node);
ReadResult<double> read_f64(const Node& node);
ReadResult<std::uint64_t> read_u64(const Node& node);
// A u64 that TOML 1.0's signed integers hold, so a file written back reads again: 0 to
// 9223372036854775807.
ReadResult<std::uint64_t> read_i64_count(const Node& node);
ReadResult<std::vector<std::string>> read_text_list(const Node& node);
// Sorted by name; a date-time reads as one entry under kDateTimeKey.
ReadResult<std::map<std::string, std::string>> read_text_table(const Node& node);
ReadResult<std::pair<std::string, std::string>> read_text_pair(const Node& node);
// An enumeration written as one of the names: its index, or "unknown variant …".
ReadResult<std::size_t> read_variant(const Node& node, std::span<const std::string_view> names);

// A plain Value (booleans, i64, f64, texts, lists, maps); an integer beyond i64 but within
// u64 becomes a float; deeper than kMaxValueDepth is refused.
ReadResult<Value> deserialize_store_value(const Node& node);

// A value of a plugin's store file, which holds only what its writer gives back: as
// deserialize_store_value, but a date-time reads as its text and an integer beyond i64
// is refused.
ReadResult<Value> read_store_file_value(const Node& node);

// Checks every number literal inside a value that is taken whole ("any value").
std::optional<ManifestReadError> take_whole(const Node& node);

// ---- records ----

// TOML as a node kind of the record readers: fields are optional unless they say otherwise;
// manifest records refuse unknown keys and records of stored files skip them; a table and a
// list keep every problem, each taking the innermost range and its key path; an array's
// values past the record's fields are left unread.
struct DocumentRecords
    : records::Kind<Node, ManifestReadError,
                    RecordRules{FieldPresence::Optional, /*skip_unknown=*/false,
                                /*every_problem=*/true, /*long_arrays_refused=*/false}> {
    template <typename T>
    using Result = ReadResult<T>;

    template <typename F>
    static void each_entry(const Node& node, F f) {
        for (const auto& [key, value] : node.entries)
            if (!f(key, value)) return;
    }
    static ManifestReadError error(std::string message, const Node& node) {
        return read_error(std::move(message), node);
    }
    static ManifestReadError key_error(std::string message, const Node& value) {
        return ManifestReadError{std::move(message), value.key_range, {}, nullptr, {}};
    }
    static void in_entry(ManifestReadError& e, std::string_view key, const Node& value);
    static void in_item(ManifestReadError& e, const Node& item) {
        if (!e.range) e.range = item.range;
    }
    static void add_problem(ManifestReadError& first, ManifestReadError next) {
        toml::add_problem(first, std::move(next));
    }
    static ManifestReadError type_error(const Node& node, std::string_view expected) {
        return invalid_type(node, expected);
    }
    // "invalid length I, expected struct R with M elements", I the first field not given.
    static ManifestReadError length_error(const Node& node, std::size_t given, std::size_t field,
                                          std::string_view record, std::size_t count);
    // A date-time shows to records as a one-entry table.
    static std::optional<std::string_view> private_key(const Node& node) {
        if (node.kind == NodeKind::DateTime) return kDateTimeKey;
        return std::nullopt;
    }
};

DocumentRecords record_kind(const Node&);  // for kind_of: declared, never called

using Presence = FieldPresence;
template <typename T>
using FieldSpec = records::Field<DocumentRecords, T>;
template <typename T>
using RecordSpec = records::Form<DocumentRecords, T>;

// A field stored into a member, plain or optional, by a field-kind reader.
template <typename T, typename M, typename R>
FieldSpec<T> field(std::string_view name, M T::*member, R reader, Presence presence = Presence::Optional) {
    return records::field<DocumentRecords>(name, member, std::move(reader), presence);
}

namespace detail {
void prepend_key(ManifestReadError& e, std::string_view key);
}  // namespace detail

}  // namespace tavrik::toml
