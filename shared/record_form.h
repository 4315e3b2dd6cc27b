#pragma once
// Reading plain records from a parsed tree, one template over the tree's node kind (JSON in
// shared/record_read.h, TOML in plugin/toml/record_reader.h). A record is data: its name and
// its fields in declared order, each with a reader and a presence rule. It is read
//
// - from a table: keys in the tree's order; a key the record does not name is refused, or
//   skipped where the record says so; a named key given twice is "duplicate field `k`"; a
//   missing required key is "missing field `k`", checked after the keys;
// - from an array of its values in declared order: only values that may be missing from a
//   table may be left off the end.
//
// A node kind K (kind_of<Node>) is a records::Kind (its node, error and rules) with
//   Result<T>                    a value or the error
//   each_entry(node, f(key, value) -> go on)
//   error(message, node)         an error at a node; key_error(message, value) at its key
//   type_error(node, expected), length_error(node, given, field, record, count)
//   add_problem(first, next)     where kRules.every_problem
// and, where the kind has them, its own in_entry, in_item and private_key (see Kind).
// A node has is_array() and items, is_object() or is_table(), and is_null() if it has nulls.

#include <algorithm>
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

namespace tavrik {

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`" ("nothing" for no names).
std::string expected_names(std::span<const std::string_view> names);

enum class FieldPresence : std::uint8_t {
    Required,             // absence fails, in both forms
    Optional,             // absence, or a null where the tree has nulls, leaves the default
    Defaulted,            // absence leaves the default; a value given must read (a null too)
    OptionalInTableOnly,  // absence leaves the default in a table; an array must give it
};

// What a node kind's records do where the kinds differ.
struct RecordRules {
    FieldPresence presence;    // a field's, where it names none
    bool skip_unknown;         // a record's, for the keys it does not name
    bool every_problem;        // a table or a list reads on past a problem, keeping every one
    bool long_arrays_refused;  // an array with more values than the record has fields is refused
};

namespace records {

// The node kind of a tree whose node is N: each kind's header declares
// `K record_kind(const N&)` beside N, for this to find.
template <typename N>
using kind_of = decltype(record_kind(std::declval<const N&>()));

template <typename N, typename E, RecordRules rules>
struct Kind {
    using Node = N;
    using Error = E;
    static constexpr RecordRules kRules = rules;

    // What a failure inside a table's entry or an array's item gains.
    static void in_entry(E&, std::string_view, const N&) {}
    static void in_item(E&, const N&) {}
    // The key of a scalar that stands as a one-key table no record names.
    static std::optional<std::string_view> private_key(const N&) { return std::nullopt; }
};

template <typename K, typename T>
struct Field {
    std::string_view name;
    std::function<std::optional<typename K::Error>(const typename K::Node&, T&)> read;
    FieldPresence presence = K::kRules.presence;
};

template <typename K, typename T>
struct Form {
    std::string_view name;  // "Local": messages say "struct Local"
    std::vector<Field<K, T>> fields;
    bool skip_unknown = K::kRules.skip_unknown;
};

namespace detail {

template <typename N>
bool is_table(const N& node) {
    if constexpr (requires { node.is_object(); }) return node.is_object();
    else return node.is_table();
}

template <typename K, typename R>
typename K::Error take_error(R&& result) {
    if constexpr (requires { std::move(result).take_error(); }) return std::move(result).take_error();
    else return std::move(result).error();
}

template <typename K>
typename K::Error key_error(std::string message, const typename K::Node& value) {
    if constexpr (requires { K::key_error(message, value); })
        return K::key_error(std::move(message), value);
    else return K::error(std::move(message), value);
}

std::string unknown_field_message(std::string_view key, std::span<const std::string_view> names);
std::string duplicate_field_message(std::string_view key);
std::string missing_field_message(std::string_view key);

// The first problem leads; the later ones go with it where the kind keeps every one.
// Whether the read goes on.
template <typename K>
bool keep(std::optional<typename K::Error>& failed, typename K::Error e) {
    if (!failed) failed = std::move(e);
    else if constexpr (K::kRules.every_problem) K::add_problem(*failed, std::move(e));
    return K::kRules.every_problem;
}

template <typename K, typename T>
std::optional<typename K::Error> read_field(const Field<K, T>& f, const typename K::Node& value,
                                            T& record) {
    if constexpr (requires { value.is_null(); })
        if (f.presence == FieldPresence::Optional && value.is_null()) return std::nullopt;
    return f.read(value, record);
}

template <typename K, typename T>
typename K::template Result<T> read_table(const typename K::Node& node, const Form<K, T>& form) {
    const std::size_t count = form.fields.size();
    // The key list is needed only for an unknown-key message.
    auto names = [&form] {
        std::vector<std::string_view> out;
        for (const auto& f : form.fields) out.push_back(f.name);
        return out;
    };
    T record{};
    std::optional<typename K::Error> failed;
    std::vector<bool> seen(count, false);
    K::each_entry(node, [&](const std::string& key, const typename K::Node& value) {
        std::size_t i = 0;
        while (i < count && form.fields[i].name != key) ++i;
        if (i == count) {
            if (form.skip_unknown) return true;
            return keep<K>(failed, key_error<K>(unknown_field_message(key, names()), value));
        }
        if (seen[i]) return keep<K>(failed, key_error<K>(duplicate_field_message(key), value));
        seen[i] = true;
        if (auto e = read_field(form.fields[i], value, record)) {
            K::in_entry(*e, key, value);
            return keep<K>(failed, std::move(*e));
        }
        return true;
    });
    if (!failed || K::kRules.every_problem) {
        for (std::size_t i = 0; i < count; ++i) {
            if (seen[i] || form.fields[i].presence != FieldPresence::Required) continue;
            if (!keep<K>(failed, K::error(missing_field_message(form.fields[i].name), node))) break;
        }
    }
    if (failed) return std::move(*failed);
    return record;
}

template <typename K, typename T>
typename K::template Result<T> read_array(const typename K::Node& node, const Form<K, T>& form) {
    const std::size_t count = form.fields.size();
    const std::size_t given = node.items.size();
    if (K::kRules.long_arrays_refused && given > count)
        return K::length_error(node, given, given, form.name, count);
    T record{};
    for (std::size_t i = 0; i < std::min(given, count); ++i) {
        if (auto e = read_field(form.fields[i], node.items[i], record)) {
            K::in_item(*e, node.items[i]);
            return std::move(*e);
        }
    }
    for (std::size_t i = given; i < count; ++i) {
        FieldPresence p = form.fields[i].presence;
        if (p == FieldPresence::Required || p == FieldPresence::OptionalInTableOnly)
            return K::length_error(node, given, i, form.name, count);
    }
    return record;
}

}  // namespace detail

// A field stored into a member, plain or optional, by a value reader.
template <typename K, typename T, typename M, typename R>
Field<K, T> field(std::string_view name, M T::*member, R reader,
                  FieldPresence presence = K::kRules.presence) {
    auto read = [member, reader](const typename K::Node& node,
                                 T& record) -> std::optional<typename K::Error> {
        auto r = reader(node);
        if (!r) return detail::take_error<K>(std::move(r));
        record.*member = std::move(r).value();
        return std::nullopt;
    };
    return Field<K, T>{name, std::move(read), presence};
}

}  // namespace records

// A list of X: an array, each element read by `element`.
template <typename T, typename N, typename F, typename K = records::kind_of<N>>
typename K::template Result<std::vector<T>> read_list(const N& node, F element) {
    if (!node.is_array()) return K::type_error(node, "a sequence");
    std::vector<T> out;
    out.reserve(node.items.size());
    std::optional<typename K::Error> failed;
    for (const N& item : node.items) {
        auto r = element(item);
        if (!r) {
            typename K::Error e = records::detail::take_error<K>(std::move(r));
            K::in_item(e, item);
            if (!records::detail::keep<K>(failed, std::move(e))) break;
            continue;
        }
        out.push_back(std::move(r).value());
    }
    if (failed) return std::move(*failed);
    return out;
}

// A table of text to X, each value read by `element`; the first failure ends the read, and a
// key given twice keeps its later value. `Map` is the result's map type.
template <typename T, typename Map = std::map<std::string, T>, typename N, typename F,
          typename K = records::kind_of<N>>
typename K::template Result<Map> read_map(const N& node, F element) {
    if (!records::detail::is_table(node)) return K::type_error(node, "a map");
    Map out;
    std::optional<typename K::Error> failed;
    K::each_entry(node, [&](const std::string& key, const N& value) {
        auto r = element(value);
        if (!r) {
            failed = records::detail::take_error<K>(std::move(r));
            K::in_entry(*failed, key, value);
            return false;
        }
        out.insert_or_assign(out.end(), key, std::move(r).value());  // keys in order: at the end
        return true;
    });
    if (failed) return std::move(*failed);
    return out;
}

template <typename K, typename T>
typename K::template Result<T> read_record(const typename K::Node& node,
                                           const records::Form<K, T>& form) {
    if (std::optional<std::string_view> key = K::private_key(node)) {
        if (form.skip_unknown) return K::type_error(node, "struct " + std::string(form.name));
        std::vector<std::string_view> names;
        for (const auto& f : form.fields) names.push_back(f.name);
        return K::error(records::detail::unknown_field_message(*key, names), node);
    }
    if (records::detail::is_table(node)) return records::detail::read_table(node, form);
    if (node.is_array()) return records::detail::read_array(node, form);
    return K::type_error(node, "struct " + std::string(form.name));
}

// A reader of a record, for nesting one record in another or in a list: from the form, or
// from a function that gives it.
template <typename K, typename T>
auto record_reader(const records::Form<K, T>& form) {
    return [&form](const typename K::Node& node) { return read_record(node, form); };
}

template <typename K, typename T>
auto record_reader(const records::Form<K, T>& (*form)()) {
    return [form](const typename K::Node& node) { return read_record(node, form()); };
}

template <typename K, typename T>
auto record_list_reader(const records::Form<K, T>& (*form)()) {
    return [form](const typename K::Node& node) {
        return read_list<T>(node, [form](const typename K::Node& e) { return read_record(e, form()); });
    };
}

}  // namespace tavrik
