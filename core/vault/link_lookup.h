#pragma once
// Resolving wiki links and embeds to vault files. A LinkLookup is built from the vault tree
// (in its default order) after every scan; the app's own is moved in place by its renames until
// the next scan lands, on the UI thread, and other threads resolve through copies. Resolution
// touches no disk: it only probes the lookup's own tables, so a target
// can never name anything outside the vault's files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/vault/path_compare.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

// The maps point into `files`, whose entries stay put while the lookup lives and when it is
// moved; a copy points into its own. Files are kept as path texts: a std::filesystem::path
// holds its components too, several times the text's heap.
struct LinkLookup {
    LinkLookup() = default;
    LinkLookup(LinkLookup&&) = default;
    LinkLookup& operator=(LinkLookup&&) = default;
    LinkLookup(const LinkLookup& other);
    LinkLookup& operator=(const LinkLookup& other);

    std::filesystem::path root;
    // Every file of the tree by its disk path's text; folders are not in it.
    std::unordered_set<std::string, PathHash, PathEqual> files;
    // Path below root without its last extension, "/"-joined and lower-cased -> note.
    std::unordered_map<std::string, const std::string*> note_paths;
    // Lower-cased note name -> note; the first met in tree order keeps a name.
    std::unordered_map<std::string, const std::string*> note_names;
    // Lower-cased tree name of every other file (boards and drawings without extension).
    std::unordered_map<std::string, const std::string*> file_names;
    // The keys above that more than one file had when the tables were filled or a move gave
    // them, each after its table's letter ('p', 'n' or 'f'): a key a file gives up that is not
    // here has no other file to go to.
    std::unordered_set<std::string> shared_keys;
    // The board files among `files`, pointing into it: what a rename re-points cards in.
    std::unordered_set<const std::string*> boards;
    // tree_files_digest of the tree the tables were filled from; 0 once a move changed them
    // in place (or when not known): a tree read again with the same digest would give the
    // same tables.
    std::uint64_t tree_digest = 0;
};

// What of a tree a lookup is made of, its files' paths and names in tree order, in 64 bits;
// never 0. Equal within one process for trees whose lookups would be equal.
std::uint64_t tree_files_digest(const std::vector<VaultTreeNode>& tree);

LinkLookup build_link_lookup(const std::filesystem::path& root, const std::vector<VaultTreeNode>& tree);

struct VaultTreeLinks {
    VaultTree tree;
    LinkLookup links;
};

// read_vault_tree_in_parallel, and build_link_lookup of its tree.
VaultTreeLinks read_vault_tree_with_links(Fs& fs, const std::filesystem::path& root, unsigned workers);

// The file that target (as written between the brackets, heading and alias included) names
// from a note in folder: paths as written next to the note, then from the root (each also with
// ".md"), then names case-insensitively. The result (a disk path's text) points into the
// lookup; null for none.
const std::string* resolve_link(const LinkLookup& lookup, const std::filesystem::path& folder,
                                          std::string_view target);

// resolve_link's path steps alone (next to the note, then, with from_root, from the root): what
// target names by its path, never by a name. A Markdown link's path, as other readers follow it,
// starts at the note's folder only.
const std::string* resolve_link_by_path(const LinkLookup& lookup, const std::filesystem::path& folder,
                                        std::string_view target, bool from_root = true);

// resolve_link_by_path over files the lookup does not hold (the vault's files after a move, say):
// the first path probed that `is_file` takes, as its text; none for none.
std::optional<std::string> resolve_link_by_path_among(const std::filesystem::path& root,
                                                      const std::filesystem::path& folder, std::string_view target,
                                                      const std::function<bool(const std::string&)>& is_file,
                                                      bool from_root = true);

// The folder links of a note are resolved from: its parent, or the root when it has none.
std::filesystem::path link_folder_of(const LinkLookup& lookup, const std::filesystem::path& note);

}  // namespace tavrik
