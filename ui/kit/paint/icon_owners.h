#pragma once
// The plugin names by plugin id (`icon_owner_table`) that say which plugin an icon comes from:
// filled while plugin icons are loaded, read by the icon picker. Behind its own lock.

#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// Inserts or replaces the plugin's name.
void note_icon_owner(std::string_view plugin_id, std::string_view plugin_name);
// The name of the plugin whose id is the longest part of the icon name before a "."; none when
// no such part is a plugin's id.
std::optional<std::string> icon_owner_name(std::string_view icon_name);

}  // namespace tavrik
