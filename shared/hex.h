#pragma once
// Bytes as lower-case hex text and back.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

inline constexpr std::size_t kHexUnlimited = std::numeric_limits<std::size_t>::max();

// The value of one ASCII hex digit in either case, or -1.
int hex_digit_value(char c);

std::string hex_encode(std::span<const std::uint8_t> bytes);
std::string hex_encode(std::string_view bytes);

// None when the length is odd, the text would give more than max_bytes bytes, or any
// character is not a hex digit.
std::optional<std::vector<std::uint8_t>> hex_decode(std::string_view text,
                                                    std::size_t max_bytes = kHexUnlimited);

}  // namespace tavrik
