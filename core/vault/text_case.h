#pragma once
// Unicode lower-casing for names and link targets (full mapping: one character may give
// several). Invalid UTF-8 is replaced by U+FFFD first.

#include <string>
#include <string_view>

namespace tavrik::vault {

// The whole text lower-cased, with the context rules of the root locale (final sigma).
std::string lower_text(std::string_view text);

// Every character lower-cased on its own, without context: the key names are sorted by.
std::u32string lower_code_points(std::string_view text);

}  // namespace tavrik::vault
