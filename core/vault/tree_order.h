#pragma once
// The manual order of a folder's children in the vault tree: children with a position in the
// folder's order first, by position, the rest after them in the order they had (a stable sort,
// sort_tree_by_manual_order). The default order is sort_tree_level's.

#include <filesystem>
#include <optional>

#include "core/vault/manual_order.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

// The position of the path's file name (exact text) in the folder's order.
std::optional<double> manual_order_position(const FolderOrder& order, const NodePath& path);

}  // namespace tavrik
