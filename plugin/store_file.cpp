#include "plugin/store_file.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "plugin/toml/number_literal.h"
#include "plugin/toml/parse_driver.h"
#include "plugin/toml/parser.h"
#include "plugin/toml/record_reader.h"
#include "plugin/toml/writer.h"

namespace tavrik {

using namespace toml;

namespace {

ReadResult<ValueMap> read_value_map(const Node& node) { return read_map<Value, ValueMap>(node, read_store_file_value); }

ReadResult<std::set<std::string>> read_name_set(const Node& node) {
    auto list = read_text_list(node);
    if (!list) return std::move(list).error();
    return std::set<std::string>(list->begin(), list->end());
}

const RecordSpec<Store>& store_spec() {
    static const RecordSpec<Store> spec{"Store",
                                        {
                                            field("settings", &Store::settings, read_value_map),
                                            field("data", &Store::data, read_value_map),
                                            field("version", &Store::version, toml::read_text),
                                            field("secrets", &Store::secrets, read_name_set),
                                        },
                                        true};
    return spec;
}

// A value as the straight reading makes it, with how many levels it spans (itself counted)
// and whether it is, or an array directly holds, a date-time.
struct Piece {
    Value value;
    std::size_t height = 1;
    bool dated = false;
};

// A store's values made straight from the text by the TOML driver, with no document in
// between. The driver and these tables keep every rule of the document, so a fault here is
// a fault there; beyond those it refuses whatever the document's reading might refuse: a
// number the values don't hold, nesting deeper than they may, a date-time at the top level,
// a top-level field of the wrong kind. A refusal costs a second reading, never a wrong one.
class StoreBuilder {
public:
    struct Table {
        ValueMap* map;
        std::size_t depth;    // below the top-level table
        std::size_t* height;  // an inline table's, which takes the levels of its entries
    };
    using Value = Piece;

    Table root() { return {&root_, 0, nullptr}; }

    Table header_step(Table t, const detail::Key& key, bool* plain) {
        *plain = true;
        auto [it, found] = find_entry(*t.map, key.name);
        if (!found) return open_table(t, it, key.name, Open::Implicit);
        Open* open = open_of(it->second);
        if (ValueMap* map = std::get_if<ValueMap>(&it->second.data); map && open) return {map, t.depth + 1, nullptr};
        *plain = false;
        if (open && *open == Open::Tables) return last_table(it->second, t.depth + 1);
        detail::fail("duplicate key", key.range);
    }

    Table table_header(Table t, const detail::Key& last, ByteRange) {
        auto [it, found] = find_entry(*t.map, last.name);
        if (!found) return open_table(t, it, last.name, Open::Header);
        Open* open = open_of(it->second);
        if (open && *open == Open::Implicit) {
            *open = Open::Header;
            return {std::get_if<ValueMap>(&it->second.data), t.depth + 1, nullptr};
        }
        detail::fail("duplicate key", last.range);
    }

    Table array_header(Table t, const detail::Key& last, ByteRange) {
        auto [it, found] = find_entry(*t.map, last.name);
        if (!found) {
            it = t.map->emplace_hint(it, std::string(last.name), tavrik::Value(ValueList{}));
            open_[&it->second] = Open::Tables;
        } else if (Open* open = open_of(it->second); !open || *open != Open::Tables) {
            detail::fail("duplicate key", last.range);
        }
        std::get<ValueList>(it->second.data).emplace_back(ValueMap{});
        return last_table(it->second, t.depth + 1);
    }

    void insert(Table t, detail::KeyPath& keys, Piece&& v) {
        ValueMap* map = t.map;
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
            const detail::Key& k = keys[i];
            auto [it, found] = find_entry(*map, k.name);
            if (!found) {
                it = map->emplace_hint(it, std::string(k.name), tavrik::Value(ValueMap{}));
                open_[&it->second] = Open::Dotted;
                map = &std::get<ValueMap>(it->second.data);
                continue;
            }
            Open* open = open_of(it->second);
            if (ValueMap* sub = std::get_if<ValueMap>(&it->second.data)) {
                if (!open) detail::fail("cannot extend value of type inline table with a dotted key", k.range);
                if (*open == Open::Header) detail::fail("duplicate key", k.range);
                *open = Open::Dotted;
                map = sub;
                continue;
            }
            if (it->second.as_list()) detail::fail("cannot extend value of type array with a dotted key", k.range);
            detail::fail("duplicate key", k.range);
        }
        const detail::Key& last = keys.back();
        if (t.height) {
            *t.height = std::max(*t.height, keys.size() + v.height);
        } else {
            if (t.depth + keys.size() + v.height - 1 > kDeepest) refused_ = true;
            if (t.map == &root_ && keys.size() == 1 && v.dated) refused_ = true;
        }
        if (!map->try_emplace(std::string(last.name), std::move(v.value)).second) detail::fail("duplicate key", last.range);
    }

    Piece string(std::string text, ByteRange) { return {tavrik::Value(std::move(text))}; }
    // Kept as its text, as the document's reading of a store keeps it.
    Piece datetime(std::string text, ByteRange) { return {tavrik::Value(std::move(text)), 1, true}; }
    Piece boolean(bool b, ByteRange) { return {tavrik::Value(b)}; }
    Piece number(NodeKind kind, std::string_view literal, ByteRange) {
        if (kind == NodeKind::Float) {
            if (auto v = convert_float(literal)) return {tavrik::Value(*v)};
        } else if (auto v = convert_integer(literal); v && v->width == IntegerWidth::I64) {
            return {tavrik::Value(static_cast<std::int64_t>(integer_i64(*v)))};
        }
        refused_ = true;
        return {};
    }

    Piece array_begin() { return {tavrik::Value(ValueList{})}; }
    void array_push(Piece& array, Piece&& item) {
        std::get<ValueList>(array.value.data).push_back(std::move(item.value));
        array.height = std::max(array.height, item.height + 1);
        array.dated = array.dated || item.dated;
    }
    void array_end(Piece&, ByteRange) {}

    Piece inline_begin() { return {tavrik::Value(ValueMap{})}; }
    Table inline_table(Piece& table) { return {&std::get<ValueMap>(table.value.data), 0, &table.height}; }
    void inline_end(Piece& table, ByteRange) { close(std::get<ValueMap>(table.value.data)); }

    // The store, unless something was refused.
    std::optional<Store> finish() && {
        if (refused_) return std::nullopt;
        Store store;
        for (auto& [key, v] : root_) {
            if (key == "settings" || key == "data") {
                ValueMap* map = std::get_if<ValueMap>(&v.data);
                if (!map) return std::nullopt;
                (key == "data" ? store.data : store.settings) = std::move(*map);
            } else if (key == "version") {
                std::string* text = std::get_if<std::string>(&v.data);
                if (!text) return std::nullopt;
                store.version = std::move(*text);
            } else if (key == "secrets") {
                ValueList* list = std::get_if<ValueList>(&v.data);
                if (!list) return std::nullopt;
                for (tavrik::Value& item : *list) {
                    std::string* text = std::get_if<std::string>(&item.data);
                    if (!text) return std::nullopt;
                    store.secrets.insert(std::move(*text));
                }
            }
        }
        return store;
    }

private:
    // What a table's entry still takes: a table that headers or dotted keys may add to, by how
    // it was made, or an array of tables. Every other entry, inline tables too, is closed.
    enum class Open : std::uint8_t { Implicit, Header, Dotted, Tables };

    // The top-level table is at depth 0 and a field's entries at 2, the values' depth 1.
    static constexpr std::size_t kDeepest = kMaxValueDepth + 1;

    ValueMap root_;
    // By the address of the entry's value: map entries never move.
    std::unordered_map<const tavrik::Value*, Open> open_;
    bool refused_ = false;

    static std::pair<ValueMap::iterator, bool> find_entry(ValueMap& map, std::string_view name) {
        auto it = map.lower_bound(name);
        return {it, it != map.end() && it->first == name};
    }

    Open* open_of(const tavrik::Value& v) {
        auto it = open_.find(&v);
        return it == open_.end() ? nullptr : &it->second;
    }

    Table open_table(Table t, ValueMap::iterator at, std::string_view name, Open how) {
        at = t.map->emplace_hint(at, std::string(name), tavrik::Value(ValueMap{}));
        open_[&at->second] = how;
        if (t.depth + 1 > kDeepest) refused_ = true;
        return {&std::get<ValueMap>(at->second.data), t.depth + 1, nullptr};
    }

    // The newest table of the array of tables at `depth`.
    Table last_table(tavrik::Value& tables, std::size_t depth) {
        if (depth + 1 > kDeepest) refused_ = true;
        return {&std::get<ValueMap>(std::get<ValueList>(tables.data).back().data), depth + 1, nullptr};
    }

    // An inline table's dotted tables close with it.
    void close(ValueMap& map) {
        for (auto& [key, v] : map) {
            auto it = open_.find(&v);
            if (it == open_.end()) continue;
            open_.erase(it);
            close(std::get<ValueMap>(v.data));
        }
    }
};

using Path = std::vector<std::string>;

// A List of Objects only, not empty: an array of tables.
bool is_table_list(const Value& value) {
    const ValueList* list = value.as_list();
    if (!list || list->empty()) return false;
    for (const Value& item : *list)
        if (!item.as_map()) return false;
    return true;
}

bool is_inline(const Value& value) { return !value.as_map() && !is_table_list(value); }

// A map's inline entries, then its sub-tables and arrays of tables, each in key order, so
// no entry lands inside a table written before it. `depth` is the level of the map's
// values; `header` says whether the map needs its header: always for an element of an
// array of tables (written by the caller), else when it has entries of its own or is empty.
void write_map(DocumentWriter& w, Path& path, const ValueMap& map, std::size_t depth, bool header) {
    if (depth > kMaxValueDepth + 1) return w.fail(make_error("a value nests more than " + std::to_string(kMaxValueDepth) + " deep"));
    bool has_inline = false;
    for (const auto& [key, value] : map)
        if (is_inline(value)) has_inline = true;
    if (header && (has_inline || map.empty())) w.table(path);
    for (const auto& [key, value] : map)
        if (is_inline(value)) w.entry(key, inline_value_text(value, depth));
    for (const auto& [key, value] : map) {
        if (is_inline(value)) continue;
        path.push_back(key);
        if (const ValueMap* sub = value.as_map()) {
            write_map(w, path, *sub, depth + 1, true);
        } else {
            for (const Value& element : *value.as_list()) {
                w.array_table(path);
                write_map(w, path, *element.as_map(), depth + 2, false);
            }
        }
        path.pop_back();
    }
}

}  // namespace

Result<Store> parse_store(std::string_view text) {
    if (auto store = read_store_straight(text)) return std::move(*store);
    return parse_store_through_document(text);
}

std::optional<Store> read_store_straight(std::string_view text) {
    StoreBuilder builder;
    if (detail::drive_toml(text, ParseLimits{}, builder)) return std::nullopt;
    return std::move(builder).finish();
}

Result<Store> parse_store_through_document(std::string_view text) {
    auto doc = parse_toml(text);
    if (!doc) return make_error(std::move(doc).error().message);
    auto store = read_record(doc.value(), store_spec());
    if (!store) return make_error(std::move(store).error().message);
    return std::move(store).value();
}

Result<std::string> store_text(const Store& store) {
    DocumentWriter w;
    w.entry("version", string_text(store.version));
    w.entry("secrets", string_array_text(store.secrets));
    for (const auto& [name, map] : {std::pair{"settings", &store.settings}, std::pair{"data", &store.data}}) {
        if (map->empty()) continue;
        Path path{name};
        write_map(w, path, *map, 1, true);
    }
    return std::move(w).finish();
}

}  // namespace tavrik
