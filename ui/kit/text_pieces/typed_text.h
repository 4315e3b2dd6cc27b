#pragma once
// A text revealed one character at a time, as if typed.

#include <string_view>

namespace tavrik {

// The whole characters typed by `now` when typing began at `start`, one every
// `seconds_per_character`; everything when that is not above 0.
std::string_view typed_prefix(std::string_view text, double now, double start,
                              double seconds_per_character);

}  // namespace tavrik
