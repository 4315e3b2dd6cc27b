#pragma once
// Text helpers of the editing commands: UTF-32 copies of short texts, line texts without their
// break, and character counts of byte prefixes.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/text/rope.h"

namespace tavrik {

std::u32string to_u32(std::string_view text);
std::string to_utf8(std::u32string_view text);
void append_utf8_char(std::string& out, char32_t c);

// Drops every "\r" and "\n" at the end.
std::string_view strip_line_break(std::string_view text);
// The text of a line without its break.
std::string line_text(const Rope& rope, LineIdx line);
// The same, shared. The last line of kSharedLineBytes or more asked for is kept (one per thread)
// until its rope changes, so that the many passes of a frame over one very long line copy it
// once.
inline constexpr std::size_t kSharedLineBytes = 64 * 1024;
std::shared_ptr<const std::string> shared_line_text(const Rope& rope, LineIdx line);

bool is_white_space_char(char32_t c);
bool is_letter_or_digit_char(char32_t c);
// Empty, or only Unicode white space.
bool is_blank_text(std::string_view text);

// Characters in the first `bytes` bytes of a UTF-8 text.
std::size_t chars_in_bytes(std::string_view text, std::size_t bytes);

}  // namespace tavrik
