#pragma once
// Unicode helpers of the Markdown engine: UTF-8 walking (over shared/utf8.h), White_Space,
// letters and digits, and the full lower-case mapping. Byte positions stay UTF-8 offsets throughout.

#include <cstddef>
#include <string>
#include <string_view>

#include "shared/text_case.h"
#include "shared/utf8.h"

// A namespace of their own: other areas of core have helpers with the same names.
namespace tavrik::mdtext {

// The scalar at byte i, moving i past it; a malformed byte reads as U+FFFD (shared/utf8.h).
inline char32_t decode_utf8(std::string_view text, std::size_t& i) { return next_utf8(text, i); }

// Byte length of the UTF-8 sequence starting with lead byte b (1 for stray bytes).
inline std::size_t utf8_length(unsigned char b) { return utf8_sequence_length(b); }

using ::tavrik::append_utf8;

// The scalar that ends just before byte i (U+FFFD when malformed); 0 at the start.
char32_t previous_char(std::string_view text, std::size_t i, std::size_t* start = nullptr);

bool is_char_boundary(std::string_view text, std::size_t i);

std::size_t count_chars(std::string_view text);

// Unicode White_Space.
bool is_white_space(char32_t c);

// ASCII letter or digit, or the Alphabetic or Numeric property.
bool is_letter_or_digit(char32_t c);
bool is_alphabetic(char32_t c);
bool is_numeric(char32_t c);
bool is_uppercase(char32_t c);

std::string_view trim_white(std::string_view text);
std::string_view trim_white_start(std::string_view text);
std::string_view trim_white_end(std::string_view text);

// The full, language-independent lower-case mapping (final sigma included).
inline std::string lower_full(std::string_view text) { return lower_text(text); }

// ASCII A-Z only.
std::string lower_ascii(std::string_view text);
inline char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);
bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix);

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_hex_digit(char c);

// HTML's ASCII white space: space, tab, line feed, carriage return and form feed.
inline bool is_html_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace tavrik::mdtext
