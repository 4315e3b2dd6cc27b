#pragma once
// The user's own order of the file tree, per folder, kept in ".tavrik/order.tdo". Each folder
// with a manual order maps its children's file names to positions; placed children are shown
// by ascending position, unplaced ones after them in their usual order. Positions start 1024
// apart so a drop takes the midpoint of its neighbours; a folder is renumbered only when no
// distinct midpoint is left.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/vault/path_within.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

class Fs;

// A child's file name to its position (always finite).
using FolderOrder = std::unordered_map<std::string, double>;
// Folder key ("" for the root, else the folder's vault path) to its order.
using ManualOrder = std::unordered_map<std::string, FolderOrder>;
// Folder key to the file names of its children, in tree order.
using FolderChildren = std::unordered_map<std::string, std::vector<std::string>>;

std::optional<std::string> order_folder_key(const std::filesystem::path& root, const std::filesystem::path& folder);

// Waits for queued state writes, then reads; a missing or damaged file gives what decoded.
ManualOrder read_order_file(Fs& fs);
// Queues writing a snapshot of the whole order; returns at once.
void write_order_file(const ManualOrder& order, std::shared_ptr<Fs> fs);

// Never fails: decoding stops at the first damage and keeps what it read.
// Reads what it can; `whole` (when given) tells whether every byte read as an entry.
ManualOrder parse_order_file(std::string_view bytes, bool* whole = nullptr);
inline constexpr std::string_view kOrderFilePath = ".tavrik/order.tdo";
std::string encode_order_file(const ManualOrder& order);

std::optional<double> folder_entry_position(const ManualOrder& order, const std::filesystem::path& root,
                                            const std::filesystem::path& folder, std::string_view name);

// Positions of the children before index and at index, each none when there is none.
std::pair<std::optional<double>, std::optional<double>> neighbour_positions(
    const ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& folder,
    const std::vector<VaultTreeNode>& children, std::size_t index);

bool folder_has_manual_order(const ManualOrder& order, const std::filesystem::path& root,
                             const std::filesystem::path& folder);

// Places a dropped name between the positions before and after the drop place.
bool set_manual_position(ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& folder,
                         std::string_view name, std::optional<double> before, std::optional<double> after);

// The folder's order becomes exactly these names, 1024 apart.
void set_folder_order(ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& folder,
                      const std::vector<std::string>& names);

bool clear_folder_order(ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& folder);

// Drops the lists of a deleted folder and everything inside it, and its entry in its parent.
bool forget_order_path(ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& path);

// Carries a renamed or moved item's lists along; a rename in place keeps its position.
bool rename_in_order(ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& old_path,
                     const std::filesystem::path& new_path);

// Sorts the children of the folder and of every folder below by their manual order (stable).
void sort_tree_by_manual_order(const ManualOrder& order, const std::filesystem::path& root,
                               const std::filesystem::path& folder, std::vector<VaultTreeNode>& children);

void collect_folder_children(const std::filesystem::path& root, const std::filesystem::path& folder,
                             const std::vector<VaultTreeNode>& children, FolderChildren& out);

// Keeps only lists of folders that exist and entries of names that are still children.
bool prune_manual_order(ManualOrder& order, const FolderChildren& children);

}  // namespace tavrik
