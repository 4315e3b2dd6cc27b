#pragma once
// UTF-8, decoded in one place: strict decoding and validity, the lossy walk that reads a
// malformed byte as U+FFFD, lossy conversion, encoding, and character counts of valid text.
// Well-formed means: no stray continuation bytes, overlong forms, surrogates, truncated
// sequences or values above U+10FFFF.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the scalar at bytes[pos] into out; its length in bytes, or 0 when the sequence
// there is not well-formed.
std::size_t decode_utf8(std::string_view bytes, std::size_t pos, char32_t& out);

// The scalar at byte i, moving i past it; a malformed byte reads as U+FFFD and moves i by
// one, so any byte string can be walked.
char32_t next_utf8(std::string_view text, std::size_t& i);

// Byte length of the sequence a lead byte announces (1 for a byte that cannot lead).
std::size_t utf8_sequence_length(unsigned char lead);

bool is_utf8(std::string_view bytes);
// The offset of the first byte that isn't part of a well-formed sequence; none for UTF-8.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);

// Each maximal ill-formed subpart replaced by one U+FFFD (the Unicode recommendation).
std::string lossy_utf8(std::string_view bytes);

// Appends the scalar's encoding; c must be a scalar value.
void append_utf8(std::string& out, char32_t c);

inline bool is_utf8_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Number of scalar values in a valid UTF-8 text.
std::size_t utf8_char_count(std::string_view text);

// Byte offset of character `chars` inside a valid `text` (the size when `chars` is the count).
std::size_t utf8_byte_of_char(std::string_view text, std::size_t chars);

}  // namespace tavrik
