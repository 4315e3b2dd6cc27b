#include "plugin/toml/parser.h"

#include <algorithm>

#include "plugin/toml/parse_driver.h"

namespace tavrik::toml {

const char* node_kind_name(NodeKind kind) {
    switch (kind) {
        case NodeKind::String: return "string";
        case NodeKind::Integer: return "integer";
        case NodeKind::Float: return "float";
        case NodeKind::Boolean: return "bool";
        case NodeKind::DateTime: return "datetime";
        case NodeKind::Array: return "array";
        case NodeKind::Table: return "table";
    }
    return "?";
}

namespace {

using detail::fail;
using detail::Key;
using detail::KeyPath;

// The document's nodes, with the byte range of every key, value and table.
class NodeBuilder {
public:
    using Table = Node*;
    using Value = Node;

    Node document;

    Table root() {
        document.kind = NodeKind::Table;
        document.origin = TableOrigin::Header;
        document.range = {ByteIdx(0), ByteIdx(0)};
        return &document;
    }

    Table header_step(Node* table, const Key& key, bool* plain) {
        *plain = true;
        auto [it, found] = find_entry(*table, key.name);
        if (!found) {
            Node t;
            t.kind = NodeKind::Table;
            t.origin = TableOrigin::Implicit;
            t.range = key.range;
            t.key_range = key.range;
            return &table->entries.emplace_hint(it, std::string(key.name), std::move(t))->second;
        }
        Node& n = it->second;
        if (n.is_table() && n.origin != TableOrigin::Inline) return &n;
        *plain = false;
        if (n.is_array() && n.of_tables && !n.items.empty()) return &n.items.back();
        fail("duplicate key", key.range);
    }

    Table table_header(Node* table, const Key& last, ByteRange range) {
        auto [it, found] = find_entry(*table, last.name);
        if (!found) {
            Node t;
            t.kind = NodeKind::Table;
            t.origin = TableOrigin::Header;
            t.range = range;
            t.key_range = last.range;
            return &table->entries.emplace_hint(it, std::string(last.name), std::move(t))->second;
        }
        Node& existing = it->second;
        if (existing.is_table() && existing.origin == TableOrigin::Implicit) {
            existing.origin = TableOrigin::Header;
            existing.range = range;
            return &existing;
        }
        fail("duplicate key", last.range);
    }

    Table array_header(Node* table, const Key& last, ByteRange range) {
        auto [it, found] = find_entry(*table, last.name);
        if (!found) {
            Node arr;
            arr.kind = NodeKind::Array;
            arr.of_tables = true;
            arr.range = range;
            arr.key_range = last.range;
            it = table->entries.emplace_hint(it, std::string(last.name), std::move(arr));
        } else if (!(it->second.is_array() && it->second.of_tables)) {
            fail("duplicate key", last.range);
        }
        Node element;
        element.kind = NodeKind::Table;
        element.origin = TableOrigin::Header;
        element.range = range;
        it->second.items.push_back(std::move(element));
        it->second.range.end = range.end;
        return &it->second.items.back();
    }

    void insert(Node* table, KeyPath& keys, Node&& value) {
        Node* t = table;
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
            const Key& k = keys[i];
            auto [it, found] = find_entry(*t, k.name);
            if (!found) {
                Node n;
                n.kind = NodeKind::Table;
                n.origin = TableOrigin::Dotted;
                n.range = {k.range.start, value.range.end};
                n.key_range = k.range;
                t = &t->entries.emplace_hint(it, std::string(k.name), std::move(n))->second;
                continue;
            }
            Node& n = it->second;
            if (n.is_table()) {
                if (n.origin == TableOrigin::Inline)
                    fail("cannot extend value of type inline table with a dotted key", k.range);
                if (n.origin == TableOrigin::Header) fail("duplicate key", k.range);
                n.origin = TableOrigin::Dotted;
                n.range.end = std::max(n.range.end, value.range.end);
                t = &n;
                continue;
            }
            if (n.is_array()) fail("cannot extend value of type array with a dotted key", k.range);
            fail("duplicate key", k.range);
        }
        const Key& last = keys.back();
        value.key_range = last.range;
        if (!t->entries.try_emplace(std::string(last.name), std::move(value)).second) fail("duplicate key", last.range);
    }

    Node string(std::string text, ByteRange range) { return scalar(NodeKind::String, std::move(text), range); }
    Node datetime(std::string text, ByteRange range) { return scalar(NodeKind::DateTime, std::move(text), range); }
    Node number(NodeKind kind, std::string_view literal, ByteRange range) { return scalar(kind, std::string(literal), range); }
    Node boolean(bool b, ByteRange range) {
        Node n;
        n.kind = NodeKind::Boolean;
        n.boolean = b;
        n.range = range;
        return n;
    }

    Node array_begin() {
        Node n;
        n.kind = NodeKind::Array;
        return n;
    }
    void array_push(Node& array, Node&& item) { array.items.push_back(std::move(item)); }
    void array_end(Node& array, ByteRange range) { array.range = range; }

    // Open to its own dotted keys until it ends.
    Node inline_begin() {
        Node n;
        n.kind = NodeKind::Table;
        n.origin = TableOrigin::Dotted;
        return n;
    }
    Table inline_table(Node& table) { return &table; }
    void inline_end(Node& table, ByteRange range) {
        table.range = range;
        freeze(table);
    }

private:
    // The entry named `name`, or where it would go, for one search per new key.
    static std::pair<std::map<std::string, Node, std::less<>>::iterator, bool> find_entry(Node& table, std::string_view name) {
        auto it = table.entries.lower_bound(name);
        return {it, it != table.entries.end() && it->first == name};
    }

    static Node scalar(NodeKind kind, std::string text, ByteRange range) {
        Node n;
        n.kind = kind;
        n.text = std::move(text);
        n.range = range;
        return n;
    }

    static void freeze(Node& n) {
        n.origin = TableOrigin::Inline;
        for (auto& [k, v] : n.entries)
            if (v.is_table() && v.origin != TableOrigin::Inline) freeze(v);
    }
};

}  // namespace

ReadResult<Node> parse_toml(std::string_view text, const ParseLimits& limits) {
    NodeBuilder builder;
    if (auto fault = detail::drive_toml(text, limits, builder)) return std::move(*fault);
    return std::move(builder.document);
}

}  // namespace tavrik::toml
