#pragma once
// Asking the file tree to show a vault item, to rename it in place, or to follow a rename: the
// sidebar does each in its next frame.

#include <filesystem>

namespace tavrik {

struct App;

// Shows the sidebar; the tree opens the folders above the item and scrolls to its row.
void reveal_in_tree(App& app, const std::filesystem::path& path);
// Reveals the item and begins renaming it in place.
void start_sidebar_rename(App& app, const std::filesystem::path& path);
// The item was renamed: the folders open at or under its old path show open under the new one.
void follow_rename_in_tree(App& app, const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tavrik
