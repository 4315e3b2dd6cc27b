#pragma once
// Moving file-tree items into folders and placing them among a folder's rows: moves go through
// rename_entry (links follow), places through the vault's manual order.

#include <filesystem>
#include <string>
#include <vector>

#include "core/vault/vault_tree.h"

namespace tavrik {

struct App;

// The rows, in order, whose path differs from `path` (components compared), each copied
// without its children.
std::vector<VaultTreeNode> entries_without(const std::vector<VaultTreeNode>& entries, const std::filesystem::path& path);

// "the top of the vault" for the vault's own folder, else the folder's display name.
std::string target_label(const App& app, const std::filesystem::path& folder);

// Moves the item into the folder; impossible or pointless moves (into itself, below itself,
// where it already is) are refused silently, a taken name on the status line. True when moved;
// the moved item is then revealed in the tree.
bool move_to_vault_top(App& app, const std::filesystem::path& item, const std::filesystem::path& folder, double now);
// Several items; the tree's selection is emptied.
void move_selection_to_vault_top(App& app, const std::vector<std::filesystem::path>& items,
                                 const std::filesystem::path& folder, double now);
// Puts the dragged item just before (or after) the anchor row: into the anchor's folder first
// when it lies elsewhere, then at that place in the folder's manual order.
void drop_beside(App& app, const std::filesystem::path& dragged, const std::filesystem::path& anchor, bool after,
                 double now);

}  // namespace tavrik
