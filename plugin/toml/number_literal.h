#pragma once
// Converting TOML number literals when a field reads them: integers by the first of i64,
// u64, i128, u128 that holds them; floats to the nearest double.

#include <optional>
#include <string>
#include <string_view>

namespace tavrik::toml {

enum class IntegerWidth { I64, U64, I128, U128 };

struct IntegerValue {
    bool negative = false;
    unsigned __int128 magnitude = 0;
    IntegerWidth width = IntegerWidth::I64;
};

// None when no 128-bit type holds the value ("integer number overflowed").
std::optional<IntegerValue> convert_integer(std::string_view literal);

// In decimal, "-" when negative, whatever base the literal used.
std::string integer_decimal(const IntegerValue& value);

// The value as i64; only for IntegerWidth::I64.
long long integer_i64(const IntegerValue& value);

// None when the literal rounds to infinity ("floating-point number overflowed").
std::optional<double> convert_float(std::string_view literal);

}  // namespace tavrik::toml
