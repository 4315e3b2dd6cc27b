#pragma once
// Keeping the open vault's tree, link lookup, note index and tag list current after its files
// changed, and writing its index file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/vault/link_lookup.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

struct App;

// From this many notes, a vault with no index yet has its notes read in the background.
inline constexpr std::size_t kBackgroundFirstScanNotes = 1000;
// True when the tree holds kBackgroundFirstScanNotes notes or more; stops counting there.
bool first_scan_in_background(const std::vector<VaultTreeNode>& nodes);

// Re-reads the tree (unless given), rebuilds the link lookup (unless given) and the note index;
// a vault of kBackgroundFirstScanNotes or more with an empty index is scanned on a worker
// instead (its result is taken in like any background scan's).
void rescan_vault(App& app, std::optional<VaultTree> tree, std::optional<LinkLookup> links, double now);
// The links panel reads its note's backlinks and mentions again.
void mark_links_panel_stale(App& app);
// What every rescan ends with: the manual order, the report of unusable names, the index file.
void rescan_tail(App& app, std::vector<std::filesystem::path> unusable, double now);
// Looks for what changed on disk against the index's entries: on a worker, or here when none
// starts (then true, with the tag names made again).
bool scan_for_changes(App& app);

// The text of the notice about names a vault can't use.
std::string unusable_names_text(const std::vector<std::filesystem::path>& paths);
// The text of the notice about notes left out for the dot their names start with.
std::string dot_notes_text(const std::vector<std::filesystem::path>& paths);

}  // namespace tavrik
