#pragma once
// Favourites: notes, files and folders the user marked, in the vault's own order, and the
// sidebar section that lists them.

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/vault/hidden_paths.h"
#include "core/vault/vault_tree.h"
#include "ui/shell/commands/plugin_section.h"

namespace tavrik {

struct App;

// Adds the item to the favourites (or takes it out), keeps the list in the vault's database and
// rebuilds the section; true when the list changed. Items outside the vault are never added.
bool toggle_favourite(App& app, const std::filesystem::path& path, bool add);

// The note.favourite command and the star of a row: "“{}” is in your favourites" or "“{}” is out
// of your favourites" when the list changed.
void toggle_favourite_of(App& app, const std::filesystem::path& path, double now);
// Adds or takes out as asked, with the same status.
void set_favourite_of(App& app, const std::filesystem::path& path, bool add, double now);
// The "favourite" picker over the favourites, in their order.
void pick_favourite(App& app, double now);

// Rebuilds the Favourites section and the set of favourite paths from the list; no section
// without a vault or favourites. Row keys are "{position}:{vault path}"; a folder's child rows
// are listed while "favourites/{row key}" is among the expanded keys.
void build_favourites_section(App& app);
commands::SectionItem favourite_rows(const App& app, const std::filesystem::path& root, const std::string& key,
                                     const VaultTreeNode& node);
// An open favourite folder's children that get a row, each with its row key (the folder row's
// key, "/" and the child's name; empty for a name that is not plain): not the folder's own
// folder note, and not a hidden child unless hidden items are shown. In tree order.
std::vector<std::pair<const VaultTreeNode*, std::string>> favourite_child_keys(
    const std::vector<VaultTreeNode>& children, const VaultTreeNode* folder_note, const std::string& key,
    const DiskPathSet& hidden, bool show_hidden);
// Their rows, built by favourite_rows.
std::vector<commands::SectionItem> favourite_folder_children(const App& app, const std::filesystem::path& root,
                                                             const std::vector<VaultTreeNode>& children,
                                                             const VaultTreeNode* folder_note, const std::string& key);

// For the sidebar, each frame: takes its expanded row keys and returns the section to draw,
// built again when it is missing, when the keys changed or when the vault was read again.
const std::optional<commands::PluginSection>& favourites_section_for_sidebar(App& app,
                                                                            const std::set<std::string>& expanded);

}  // namespace tavrik
