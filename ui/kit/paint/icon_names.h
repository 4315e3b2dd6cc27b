#pragma once
// Icons by name: the fixed names of the built-in icons, the forgiving reader for names people
// type, and the process-wide custom-icon registry (`CustomIconRegistry`) that gives custom
// icons their numbers. Any thread may call these. A built-in name is found by a plain scan
// without a lock; only other names cost the registry lock and one hash look-up. Entries are
// never removed, so an index once handed out keeps its name for the life of the process.

#include <array>
#include <optional>
#include <string_view>

#include "ui/kit/paint/icon_kind.h"

namespace tavrik {

// The 109 built-in icons in table order: the order names are compared in.
inline constexpr std::array<Icon, builtin_icon_count> ALL_ICONS = [] {
    std::array<Icon, builtin_icon_count> all{};
    for (std::int32_t i = 0; i < builtin_icon_count; ++i) all[static_cast<std::size_t>(i)] = Icon(i);
    return all;
}();

// The built-in icon with exactly that name ("chevron-right"), if any.
std::optional<Icon> builtin_icon(std::string_view name);
// The built-in icon of a name fixed in the code, or no icon when the name is not one.
inline Icon builtin_icon_or_none(std::string_view name) { return builtin_icon(name).value_or(Icon{}); }
// The name of a built-in icon; empty for no icon and for custom icons.
std::string_view builtin_icon_name(Icon icon);

// A built-in icon's name, or the name registered for a `Named` icon; empty for no icon. The
// text lives as long as the process.
std::string_view icon_name(Icon icon);
// The icon whose name is exactly `name`: built in first, then registered.
std::optional<Icon> icon_from_name(std::string_view name);
// For names people type: white space around is dropped, and a name that is not found as typed
// is tried again with A-Z lowered and spaces and "_" made "-".
std::optional<Icon> parse_icon_value(std::string_view text);

// Registers `name` (or changes the fallback of a registered one) and gives its icon; a
// built-in name gives that built-in icon and registers nothing. A `Named` fallback is replaced
// by its own fallback, so an entry's fallback is always built in.
Icon register_custom_icon(std::string_view name, Icon fallback);
// The name and fallback of a registered index; an index never handed out is a programming fault.
std::string_view custom_icon_name(std::uint32_t index);
Icon custom_icon_fallback(std::uint32_t index);
// Number of registered custom icons.
std::size_t custom_icon_count();

}  // namespace tavrik
