#pragma once
// A parsed TOML document: every table, array and scalar with the byte range of its text.
// Integers and floats stay as their literals until a reader converts them; strings are
// decoded; date-times hold their normalised RFC 3339 text.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shared/units.h"

namespace tavrik::toml {

// Start inclusive, end exclusive, in bytes of the UTF-8 text.
struct ByteRange {
    ByteIdx start;
    ByteIdx end;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

enum class NodeKind : std::uint8_t { String, Integer, Float, Boolean, DateTime, Array, Table };

// How a table came to be; decides which later headers and dotted keys may add to it.
enum class TableOrigin : std::uint8_t { Implicit, Header, Dotted, Inline };

// The small fields come first, together: a document holds one node per value.
struct Node {
    NodeKind kind = NodeKind::Table;
    bool boolean = false;
    TableOrigin origin = TableOrigin::Implicit;            // Table
    bool of_tables = false;                                // Array made by [[header]]
    ByteRange range;
    // The range of the key under which this node stands in its table (empty for elements).
    ByteRange key_range;
    // String: decoded text; Integer, Float: the literal; DateTime: normalised text.
    std::string text;
    std::vector<Node> items;                               // Array
    std::map<std::string, Node, std::less<>> entries;      // Table, in byte order of keys

    bool is_table() const { return kind == NodeKind::Table; }
    bool is_array() const { return kind == NodeKind::Array; }
};

const char* node_kind_name(NodeKind kind);

}  // namespace tavrik::toml
