#pragma once
// Line differences over Myers' sequence difference. Lines are interned to numbers first, so
// equal lines compare as one integer.

#include <string_view>
#include <vector>

#include "shared/diff_sequences.h"

namespace tavrik {

// The same over lines compared byte for byte.
std::vector<DiffRun> diff_lines(std::span<const std::string_view> a,
                                std::span<const std::string_view> b,
                                DiffClock::time_point deadline = DiffClock::time_point::max());

// A text split after every LF; each line keeps its line end, a final piece without LF is a
// line, an empty text has none. Joining the lines gives the text back.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace tavrik
