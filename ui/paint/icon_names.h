#pragma once
// The names of the built-in icons, in icon-number order, and the look-up both ways.

#include <optional>
#include <string_view>

#include "ui/paint/icon.h"

namespace tavrik {

inline constexpr std::int32_t builtin_icon_count = 109;

// The built-in icon with that exact name ("chevron-right"), if any.
std::optional<Icon> builtin_icon(std::string_view name);
// The name of a built-in icon; empty for no icon and for custom icons.
std::string_view builtin_icon_name(Icon icon);

}  // namespace tavrik
