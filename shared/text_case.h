#pragma once
// Unicode lower-casing, the one place text is lower-cased: the full mapping of ICU's root
// locale (one character may give several), the same whatever the user's language, so a
// Turkish "I" folds as everywhere else. Invalid UTF-8 is replaced by U+FFFD first.

#include <string>
#include <string_view>

namespace tavrik {

// The whole text lower-cased, with the context rules of the root locale (final sigma).
std::string lower_text(std::string_view text);

// The whole text upper-cased with the root locale's full mapping ("ß" gives "SS").
std::string upper_text(std::string_view text);
// The first character upper-cased in full, the rest unchanged.
std::string capitalize_first(std::string_view text);
// Every character lower-cased on its own, without context: the key names are sorted by.
std::u32string lower_code_points(std::string_view text);
// The same key in UTF-8, whose bytes order as its code points do; an ASCII name is only
// lower-cased, with no trip through ICU.
std::string lower_code_points_utf8(std::string_view text);

}  // namespace tavrik
