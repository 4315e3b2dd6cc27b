#pragma once
// Which chunks and words the spelling pass looks at: a chunk (text between white space) that
// looks like a path, address, markup or a dotted name is skipped whole; a word is looked up
// only when it reads like an ordinary word.

#include <string_view>

namespace tavrik {

// The chunk holds / \ @ _ < > = ` { | } ^ ~, or a full stop between two letters or digits.
bool skip_spell_chunk(std::string_view chunk);

// At least two letters, no digit, and no upper-case letter after the first letter.
bool is_checkable_word(std::string_view word);

}  // namespace tavrik
