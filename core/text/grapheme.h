#pragma once
// Caret units: extended grapheme clusters by ICU's root-locale rules ("\r\n" is one). The
// rope and the galley both step by these, so a caret stops at the same places in the model
// and on screen.

#include <string_view>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace tavrik {

// This thread's character-break iterator; null when ICU cannot make one. Callers set their
// text and detach it again before the text goes away.
icu::BreakIterator* grapheme_iterator();

// For a text as code points: starts[i] is true where a cluster begins at character i, for i
// in 0..size (both ends true).
std::vector<bool> grapheme_starts(std::u32string_view chars);

}  // namespace tavrik
