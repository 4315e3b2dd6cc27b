#pragma once
// The rope-only helpers behind Enter, Backspace and Delete.

#include <optional>
#include <utility>

#include "core/text/rope.h"

namespace tavrik {

// 0 white space other than line breaks, 1 a line break, 2 a word character, 3 anything else.
int char_class(char32_t c);

CharIdx prev_word_boundary(const Rope& rope, CharIdx pos);
CharIdx next_word_boundary(const Rope& rope, CharIdx pos);

// The list or quote markup a Backspace at `pos` removes at once: only right behind it.
std::optional<std::pair<CharIdx, CharIdx>> backspace_markup_range(const Rope& rope, CharIdx pos);

CharIdx line_content_end(const Rope& rope, LineIdx line);

}  // namespace tavrik
