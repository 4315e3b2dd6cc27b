#pragma once
// Reading plain records from a parsed TOML document. A record is data: its name and its
// fields in declared order, each with a reader and a presence rule. A record is read from a
// table (keys visited in byte order, unknown keys refused or skipped, missing required keys
// checked last) or from an array of its values in declared order. A failure is a
// ManifestReadError with the innermost range and the key path it travelled through; a table's
// and a list's further problems come with the first.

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

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names);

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

// A list of X: an array, each element read by `element`; the first failure takes the
// element's range.
template <typename T, typename F>
ReadResult<std::vector<T>> read_list(const Node& node, F element) {
    if (!node.is_array()) return invalid_type(node, "a sequence");
    std::vector<T> out;
    out.reserve(node.items.size());
    std::optional<ManifestReadError> failed;
    for (const Node& item : node.items) {
        auto r = element(item);
        if (!r) {
            ManifestReadError e = std::move(r).error();
            if (!e.range) e.range = item.range;
            if (!failed) failed = std::move(e);
            else add_problem(*failed, std::move(e));
            continue;
        }
        out.push_back(std::move(r).value());
    }
    if (failed) return std::move(*failed);
    return out;
}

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

enum class Presence {
    Required,             // absence fails, in both forms
    Optional,             // absence takes the default, in both forms
    OptionalInTableOnly,  // absence takes the default in a table; an array must give it
};

template <typename T>
struct FieldSpec {
    std::string_view name;
    std::function<std::optional<ManifestReadError>(const Node&, T&)> read;
    Presence presence = Presence::Optional;
};

template <typename T>
struct RecordSpec {
    std::string_view name;  // "RawNet": messages say "struct RawNet"
    std::vector<FieldSpec<T>> fields;
    // Records of stored files skip keys they do not have; manifest records refuse them.
    bool skip_unknown = false;
};

// A field stored into a member, plain or optional, by a field-kind reader.
template <typename T, typename M, typename R>
FieldSpec<T> field(std::string_view name, M T::*member, R reader, Presence presence = Presence::Optional) {
    return FieldSpec<T>{name,
                        [member, reader](const Node& node, T& record) -> std::optional<ManifestReadError> {
                            auto r = reader(node);
                            if (!r) return std::move(r).error();
                            record.*member = std::move(r).value();
                            return std::nullopt;
                        },
                        presence};
}

namespace detail {
std::string unknown_field_message(std::string_view key, std::span<const std::string_view> names);
std::string invalid_length_message(std::size_t i, std::string_view record, std::size_t count);
void prepend_key(ManifestReadError& e, std::string_view key);
}  // namespace detail

// A table of text to X, keys in byte order, each value read by `element`; the first failure
// takes the value's range and its key. `Map` is the result's map type.
template <typename T, typename Map = std::map<std::string, T>, typename F>
ReadResult<Map> read_map(const Node& node, F element) {
    if (!node.is_table()) return invalid_type(node, "a map");
    Map out;
    for (const auto& [key, value] : node.entries) {
        auto r = element(value);
        if (!r) {
            ManifestReadError e = std::move(r).error();
            if (!e.range) e.range = value.range;
            detail::prepend_key(e, key);
            return e;
        }
        out.emplace_hint(out.end(), key, std::move(r).value());  // in key order already
    }
    return out;
}

template <typename T>
ReadResult<T> read_record(const Node& node, const RecordSpec<T>& spec) {
    // The key list is needed only for an unknown-key message.
    auto names = [&spec] {
        std::vector<std::string_view> out;
        for (const auto& f : spec.fields) out.push_back(f.name);
        return out;
    };
    T record{};
    if (node.kind == NodeKind::DateTime) {
        if (spec.skip_unknown) return read_error("invalid type: map, expected struct " + std::string(spec.name), node);
        return read_error(detail::unknown_field_message(kDateTimeKey, names()), node);
    }
    if (node.is_table()) {
        // Every problem of the table is kept, the first in key order leading.
        std::optional<ManifestReadError> failed;
        auto keep = [&failed](ManifestReadError e) {
            if (!failed) failed = std::move(e);
            else add_problem(*failed, std::move(e));
        };
        std::vector<bool> seen(spec.fields.size(), false);
        for (const auto& [key, value] : node.entries) {
            std::size_t i = 0;
            while (i < spec.fields.size() && spec.fields[i].name != key) ++i;
            if (i == spec.fields.size()) {
                if (spec.skip_unknown) continue;
                ManifestReadError e{detail::unknown_field_message(key, names()), value.key_range, {}, nullptr, {}};
                keep(std::move(e));
                continue;
            }
            seen[i] = true;
            if (auto e = spec.fields[i].read(value, record)) {
                if (!e->range) e->range = value.range;
                detail::prepend_key(*e, key);
                keep(std::move(*e));
            }
        }
        for (std::size_t i = 0; i < spec.fields.size(); ++i) {
            if (!seen[i] && spec.fields[i].presence == Presence::Required)
                keep(read_error("missing field `" + std::string(spec.fields[i].name) + "`", node));
        }
        if (failed) return std::move(*failed);
        return record;
    }
    if (node.is_array()) {
        std::size_t n = std::min(node.items.size(), spec.fields.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Node& item = node.items[i];
            if (auto e = spec.fields[i].read(item, record)) {
                if (!e->range) e->range = item.range;
                return std::move(*e);
            }
        }
        for (std::size_t i = n; i < spec.fields.size(); ++i) {
            if (spec.fields[i].presence != Presence::Optional)
                return read_error(detail::invalid_length_message(i, spec.name, spec.fields.size()), node);
        }
        return record;
    }
    return invalid_type(node, "struct " + std::string(spec.name));
}

// Field readers of a record, or a list of records, whose spec a function gives.
template <typename T>
auto record_reader(const RecordSpec<T>& (*spec)()) {
    return [spec](const Node& n) { return read_record(n, spec()); };
}

template <typename T>
auto record_list_reader(const RecordSpec<T>& (*spec)()) {
    return [spec](const Node& n) {
        return read_list<T>(n, [spec](const Node& e) { return read_record(e, spec()); });
    };
}

}  // namespace tavrik::toml
