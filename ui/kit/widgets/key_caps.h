#pragma once
// Key chords shown as rows of key caps.

#include <span>
#include <string_view>
#include <vector>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"


namespace tavrik {

// "Ctrl+Shift+P" splits at every "+" (empty pieces kept); "⌘⇧P" gives one piece per leading
// modifier glyph and the rest as one piece.
std::vector<std::string_view> split_chord(std::string_view chord);

// The short cap label of a toolkit key name ("PageDown" -> "PgDn"); other names label themselves.
std::string_view key_label(std::string_view key_name);

// A row of key caps right-aligned at right_x and centred on centre_y.
Response keycap_chord(const KitContext& kit, Id id, std::string_view chord, bool active, bool muted,
                      float right_x, float centre_y);

// Cap widths of a chord's keys as keycap_chord lays them out.
std::vector<float> key_label_widths(const KitContext& kit, std::span<const std::string_view> keys);

}  // namespace tavrik
