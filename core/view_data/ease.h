#pragma once
// The eight easing curves motions and view parts name, in 32-bit floats so a curve gives the
// same numbers everywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik::view_data {

enum class Ease : std::uint8_t { Linear, In, Out, InOut, Smooth, Back, Spring, Step };

// Exact, case-sensitive: "linear", "in", "out", "in_out", "smooth", "back", "spring", "step".
std::optional<Ease> ease_by_name(std::string_view name);
// The eight names in order, joined by ", ".
std::string ease_names_text();
// The curve at t, t first kept within 0 to 1.
float ease_value(Ease ease, float t);

}  // namespace tavrik::view_data

namespace tavrik {
// The curves are named by plain data and view parts alike.
using view_data::Ease;
using view_data::ease_by_name;
using view_data::ease_names_text;
using view_data::ease_value;
}  // namespace tavrik
