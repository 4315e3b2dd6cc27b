#pragma once
// The user's own icon packs: starting an empty one in the configuration folder, and putting a
// picked picture into the pack in use in place of one icon.

#include <filesystem>
#include <string>

#include "shared/result.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct App;

// The pack.toml a new pack starts with: its name, tint and an empty [files] table, with comments
// on what a pack may hold.
std::string new_pack_toml();

// Makes "my-icons" (or "my-icons-2", "my-icons-3" … when taken) in the packs folder with its
// pack.toml, and makes it the pack in use; the new folder, or the system's error.
Result<std::filesystem::path> new_icon_pack(App& app, const std::filesystem::path& config);
// Copies an .svg or .png picture into the pack in use (starting one when none is the user's) as
// the icon's picture, dropping its picture of the other kind; says on the status line what
// happened. True when the pack changed.
bool add_icons_to_pack(App& app, Icon icon, const std::filesystem::path& picked, const std::filesystem::path& config,
                       double now);

}  // namespace tavrik
