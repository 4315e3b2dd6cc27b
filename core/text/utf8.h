#pragma once
// Small UTF-8 helpers for the text model: character counts and offsets in a valid UTF-8 text.

#include <cstddef>
#include <string_view>

namespace tavrik {

inline bool is_utf8_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Number of Unicode scalar values in a valid UTF-8 text.
std::size_t utf8_char_count(std::string_view text);

// Byte offset of character `chars` inside `text` (the size when `chars` is the count).
std::size_t utf8_byte_of_char(std::string_view text, std::size_t chars);

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values past
// U+10FFFF.
bool is_valid_utf8(std::string_view text);

}  // namespace tavrik
