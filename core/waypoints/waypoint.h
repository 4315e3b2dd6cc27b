#pragma once
// Waypoints: a generated list of links to the notes and subfolders of a note's folder, kept
// in the note between "%% Begin Waypoint %%" and "%% End Waypoint %%"; a single
// "%% Waypoint %%" line asks for one.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/markdown/waypoint_range.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

// How links are written: the vault, the note that holds the waypoint, the wiki-link lookup
// (folder of the linking note, target) and the note index's titles.
struct WaypointLinkContext {
    std::filesystem::path root;
    std::filesystem::path note_path;
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path&,
                                                       std::string_view)>
        resolve_link;
    std::function<std::optional<std::string>(const std::filesystem::path&)> note_title;
};

// "[[target]]" or "[[target|title]]": the bare name when it resolves to this very node.
std::string waypoint_link(const WaypointLinkContext& context, const VaultTreeNode& node);

void waypoint_list_lines(const std::vector<VaultTreeNode>& nodes, std::size_t depth,
                         const std::filesystem::path& skipped, const WaypointLinkContext& context,
                         std::string& out);

std::string folder_children(const std::vector<VaultTreeNode>& nodes,
                            const WaypointLinkContext& context);

// What to replace, or none when there is no waypoint or it already shows this list.
std::optional<std::pair<WaypointRange, std::string>> waypoint_update(std::string_view text,
                                                                     std::string_view list);

}  // namespace tavrik
