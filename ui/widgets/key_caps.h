#pragma once
// Key chords shown as rows of key caps.

#include <string_view>
#include <vector>


namespace tavrik {

// "Ctrl+Shift+P" splits at every "+" (empty pieces kept); "⌘⇧P" gives one piece per leading
// modifier glyph and the rest as one piece.
std::vector<std::string_view> split_chord(std::string_view chord);

// The short cap label of a toolkit key name ("PageDown" -> "PgDn"); other names label themselves.
std::string_view key_label(std::string_view key_name);

}  // namespace tavrik
