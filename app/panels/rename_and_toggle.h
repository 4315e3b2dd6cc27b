#pragma once
// Small operations other parts call: renaming a path through the vault or on disk, switching
// between the dark and the light look, and the plugin view in the focused tab.

#include <cstddef>
#include <filesystem>
#include <optional>

#include "fs/fs.h"

namespace tavrik {

struct App;

// Through the vault's file system when both paths lie inside it (so an encrypted vault sees
// it), else on disk. One rename; nothing is retried or copied.
FsResult<void> rename_path(Fs& fs, const std::filesystem::path& from, const std::filesystem::path& to);
// Dark becomes light and light dark; following the system, the opposite of the look shown.
void toggle_light_dark(App& app);
// The index among the open plugin views of the focused group's current tab, when it is one.
std::optional<std::size_t> front_plugin_view(const App& app);

}  // namespace tavrik
