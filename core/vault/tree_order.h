#pragma once
// The two orders of a folder's children in the vault tree. The default order: folders before
// files, then names compared by their lower-cased code points (no locale, no numbers: "Note 10"
// before "Note 2"). The manual order: children with a position in the folder's order first, by
// position, the rest after them in the order they had. Both are applied with stable sorts.

#include <compare>
#include <filesystem>
#include <optional>

#include "core/vault/manual_order.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

std::weak_ordering compare_tree_nodes(const VaultTreeNode& a, const VaultTreeNode& b);

// The position of the path's file name (exact text) in the folder's order.
std::optional<double> manual_order_position(const FolderOrder& order, const std::filesystem::path& path);

bool manual_order_less(const FolderOrder& order, const VaultTreeNode& a, const VaultTreeNode& b);

}  // namespace tavrik
