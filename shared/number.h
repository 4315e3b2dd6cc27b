#pragma once

#include <cstdint>
#include <string>

namespace tavrik {

// Decimal with "," between groups of three digits: 1234567 -> "1,234,567".
std::string group_digits(std::uint64_t n);

}  // namespace tavrik
