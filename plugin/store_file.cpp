#include "plugin/store_file.h"

#include <vector>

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
