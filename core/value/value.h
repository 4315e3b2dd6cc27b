#pragma once
// Value: the plain data tree that scripts, the application and stored plugin data pass
// around (plugin settings, store values, script messages). Exactly one of boolean, signed
// 64-bit integer, 64-bit float, text, list or map with text keys ordered by their bytes;
// the alternatives keep this order, which stored data relies on as tags 0 to 5. No null.
// It is also the plain data that script values convert to and from (PlainData).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tavrik {

struct Value;
using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value, std::less<>>;

enum class ValueKind : std::uint8_t { Boolean = 0, Integer = 1, Float = 2, Text = 3, List = 4, Map = 5 };

// The plain data exchanged between scripts, the application and a plugin's stored data.
using PlainData = Value;

// The deepest a value handed to a conversion may nest: the value itself is at depth 0, the
// items of a list or map one deeper than the list or map, and nothing may sit below 64.
inline constexpr int MAX_DATA_DEPTH = 64;

// The most levels a value may nest, the outermost value counting as one.
inline constexpr std::size_t kMaxValueDepth = 64;

struct Value {
    std::variant<bool, std::int64_t, double, std::string, ValueList, ValueMap> data;

    Value() : data(false) {}
    Value(bool b) : data(b) {}
    Value(std::int64_t i) : data(i) {}
    Value(int i) : data(std::int64_t{i}) {}
    Value(double d) : data(d) {}
    Value(std::string s) : data(std::move(s)) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(ValueList l) : data(std::move(l)) {}
    Value(ValueMap m) : data(std::move(m)) {}

    ValueKind kind() const { return static_cast<ValueKind>(data.index()); }
    bool is_number() const { return kind() == ValueKind::Integer || kind() == ValueKind::Float; }

    const bool* as_bool() const { return std::get_if<bool>(&data); }
    const std::int64_t* as_integer() const { return std::get_if<std::int64_t>(&data); }
    const double* as_float() const { return std::get_if<double>(&data); }
    const std::string* as_text() const { return std::get_if<std::string>(&data); }
    const ValueList* as_list() const { return std::get_if<ValueList>(&data); }
    const ValueMap* as_map() const { return std::get_if<ValueMap>(&data); }

    // Structural equality: same alternative, same contents (1 and 1.0 differ here).
    friend bool operator==(const Value& a, const Value& b) { return a.data == b.data; }
};

// A number as a double; 0 for anything else.
double value_number(const Value& value);

// "The same value": numbers by numeric value as doubles (1 and 1.0 are the same), booleans
// by truth, texts by bytes; lists and maps are never the same value as anything.
bool same_value(const Value& a, const Value& b);


}  // namespace tavrik
