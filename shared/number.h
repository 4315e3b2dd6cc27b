#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrik {

// Decimal with "," between groups of three digits: 1234567 -> "1,234,567".
std::string group_digits(std::uint64_t n);

// The shortest decimal digits that read back to the same finite value, with no trailing zeros
// ("0" for zero): the value is ±0.d1d2... × 10^point. The digits sit in the record itself, so
// taking them allocates nothing (a double has at most 17).
struct ShortestDigits {
    bool negative = false;
    std::array<char, 24> buffer{};
    std::uint8_t count = 0;
    int point = 0;

    std::string_view digits() const { return {buffer.data(), count}; }
};
ShortestDigits shortest_digits(double value);

// The shortest decimal digits that read back to the same double, written without an
// exponent (1e300 in full, 1e-7 as 0.0000001): 2.0 gives "2", 0.5 gives "0.5".
// "inf", "-inf" and "NaN" for the special values.
std::string plain_decimal(double value);

// The same for a 32-bit float: the shortest digits that read back to the same float.
std::string plain_decimal_f32(float value);

// The same, with at least one digit after the point: 3.0 gives "3.0".
std::string plain_decimal_with_point(double value);

// Rounded to `places` digits after the point, without trailing zeros or a bare point, as
// drawings write their coordinates: 1.23456 to 3 places gives "1.235", 2.5000 gives "2.5".
// Negative zero and values that aren't finite give "0".
std::string rounded_decimal(double value, int places);

}  // namespace tavrik
