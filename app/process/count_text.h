#pragma once
// Numbers in status texts.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tavrik {

// "1 note", "3 notes": the count, then the word for one or for many.
inline std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Rounded to a whole number: "12" for 12.4.
inline std::string whole_number_text(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
    return buffer;
}

}  // namespace tavrik
