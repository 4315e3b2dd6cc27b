#pragma once
// A JSON text read whole for the record readers: objects keep every key in the order given,
// repeats included (a record decides what a repeat means), and numbers keep the form they
// were read in, so that a reader can refuse a fraction or a sign where it wants a count.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

struct JsonNode {
    enum class Kind : std::uint8_t { Null, Bool, Negative, Unsigned, Float, Text, Array, Object };
    Kind kind = Kind::Null;
    bool flag = false;
    std::int64_t negative = 0;   // Kind::Negative: a JSON integer below zero (or "-0")
    std::uint64_t count = 0;     // Kind::Unsigned
    double real = 0;             // Kind::Float: a fraction, an exponent or beyond 64 bits
    std::string text;            // Kind::Text; for Kind::Float the number as written
    std::vector<JsonNode> items;        // Array items, or Object values
    std::vector<std::string> keys;      // Object keys, one per item

    bool is_null() const { return kind == Kind::Null; }
    bool is_array() const { return kind == Kind::Array; }
    bool is_object() const { return kind == Kind::Object; }
};

// Arrays and objects may nest up to max_depth - 1 levels; max_depth levels are refused.
inline constexpr std::size_t kRecordJsonDepth = 128;

Result<JsonNode> read_json_tree(std::string_view text, std::size_t max_depth = kRecordJsonDepth);

// How a value is named in a wrong-type message: null, boolean `true`, integer `5`,
// floating point `1.5`, string "x", sequence, map.
std::string describe_json(const JsonNode& node);

}  // namespace tavrik
