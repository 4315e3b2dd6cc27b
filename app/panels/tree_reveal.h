#pragma once
// Asking the file tree to show a vault item, or to rename it in place: the sidebar does either
// in its next frame.

#include <filesystem>

namespace tavrik {

struct App;

// Shows the sidebar; the tree opens the folders above the item and scrolls to its row.
void reveal_in_tree(App& app, const std::filesystem::path& path);
// Reveals the item and begins renaming it in place.
void start_sidebar_rename(App& app, const std::filesystem::path& path);

}  // namespace tavrik
