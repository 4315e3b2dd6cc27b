#pragma once
// The word (or run of blanks, or of other characters) around a position.

#include <utility>

#include "core/text/rope.h"

namespace tavrik {

std::pair<CharIdx, CharIdx> word_range_at(const Rope& rope, CharIdx at);

}  // namespace tavrik
