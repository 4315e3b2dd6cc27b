#pragma once
// The vault's folders and files as read through its Fs: names beginning with "." left out,
// siblings sorted folders first and then by case-insensitive name. Nodes carry disk paths.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/vault/node_path.h"
#include "core/vault/note_path.h"
#include "shared/text_case.h"

namespace tavrik {

class Fs;

struct VaultTreeNode {
    // Notes, boards and drawings without their extension; every other file and folders whole.
    std::string name;
    NodePath path;
    // Present, possibly empty, exactly for folders.
    std::optional<std::vector<VaultTreeNode>> children;
    // A pipe, a device, or a link out of the vault: listed, never read as a note.
    bool unreadable = false;
    // For folders read as a tree: where the folder's own note lies among its children, or
    // kNoFolderNote. Nodes made by hand leave it unknown (folder_note_of walks them).
    std::int32_t folder_note_at = kFolderNoteUnknown;

    static constexpr std::int32_t kFolderNoteUnknown = -1;
    static constexpr std::int32_t kNoFolderNote = -2;

    bool is_folder() const { return children.has_value(); }
};

struct VaultTree {
    std::vector<VaultTreeNode> nodes;
    // Entries whose names cannot be vault paths, sorted by path.
    std::vector<std::filesystem::path> unaddressable;
    // Entries listed but never read (VaultTreeNode::unreadable), sorted by path.
    std::vector<std::filesystem::path> unreadable;
    // Notes whose names start with a dot: left out like every such name, and kept here so
    // that the person can be told, sorted by path.
    std::vector<std::filesystem::path> dot_notes;
    // Moves on with every read of the tree and every change to it (note_tree_changed): what
    // was made from the tree at one count holds while the count stays. No two trees of the
    // process are given the same count, so a tree put in another's place never matches it.
    std::uint64_t changes = 0;
};

// Gives the tree a change count no tree of this process had before.
void note_tree_changed(VaultTree& tree);

// File name (exact) to disk path; the first entry met keeps a name.
using FileNameIndex = std::unordered_map<std::string, std::filesystem::path>;

// Never fails: a folder that cannot be listed is a folder node without children.
VaultTree read_vault_tree(Fs& fs, std::optional<std::string_view> folder = std::nullopt);

// The same tree, the root's folders read by up to `workers` threads at once: only for a file
// system whose list() may be called from several threads at a time (a folder on disk). What a
// worker throws is thrown here once every worker has stopped.
VaultTree read_vault_tree_in_parallel(Fs& fs, unsigned workers);

std::vector<VaultTreeNode> read_tree_level(Fs& fs, std::optional<std::string_view> folder,
                                           std::vector<std::filesystem::path>& unaddressable,
                                           std::vector<std::filesystem::path>* unreadable = nullptr,
                                           std::vector<std::filesystem::path>* dot_notes = nullptr);

// Folders first, then names compared by their lower-cased code points; stable.
void sort_tree_level(std::vector<VaultTreeNode>& nodes);

// The folder's own note: its first child that is a note whose stem equals the folder's name,
// folding ASCII letters only. One look where the tree keeps the answer (index_folder_note),
// a walk of the children where it does not or where they changed since.
const VaultTreeNode* folder_note_of(const VaultTreeNode& folder);
// Keeps the folder's answer in it; nothing for a file. Called again after its children move.
void index_folder_note(VaultTreeNode& folder);

bool is_board_file(std::string_view path);
bool is_drawing_file(std::string_view path);

std::vector<const VaultTreeNode*> note_nodes(const std::vector<VaultTreeNode>& nodes);
void collect_note_nodes(const std::vector<VaultTreeNode>& nodes, std::vector<const VaultTreeNode*>& out);
// File nodes that are no note, board or drawing.
void collect_attachment_nodes(const std::vector<VaultTreeNode>& nodes,
                              std::vector<const VaultTreeNode*>& out);

const VaultTreeNode* find_tree_node(const std::vector<VaultTreeNode>& nodes,
                                    const std::filesystem::path& path);

// The folder's list of children; the given list for the root itself.
const std::vector<VaultTreeNode>* tree_folder_children(const std::vector<VaultTreeNode>& nodes,
                                                       const std::filesystem::path& root,
                                                       const std::filesystem::path& folder);

FileNameIndex folder_file_name_index(const std::filesystem::path& root);
FileNameIndex file_name_index(Fs& fs);

namespace vault {

// The path below root, component by component; none when it does not start with root.
std::optional<std::filesystem::path> strip_root(const std::filesystem::path& path,
                                                const std::filesystem::path& root);

// Every component of prefix begins path, exactly.
bool starts_with_components(const std::filesystem::path& path, const std::filesystem::path& prefix);

bool same_components(const std::filesystem::path& a, const std::filesystem::path& b);

// The last component when it is a name (not a root, ".", ".." or nothing).
std::optional<std::string> last_name_of(const std::filesystem::path& path);

}  // namespace vault

}  // namespace tavrik
