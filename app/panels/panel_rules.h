#pragma once
// Small rules the panels and the board editor lean on: which heading is a note's title, how
// folders are listed with their breadcrumbs, which plugin owns a board card, which notes a
// search may hit, and how a few values become plain data.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/plugins/board_card_kind.h"
#include "core/markdown/properties.h"
#include "core/value/value.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

class SearchIndex;
struct VaultIndex;

// Texts, booleans and lists keep their kind; a whole number below 10^15 in magnitude becomes
// an integer, any other number a float. Null and objects give none.
std::optional<PlainData> value_to_data(const nlohmann::json& value);

struct FolderCrumb {
    std::filesystem::path path;
    std::string label;       // its folder note's title, else its name
    std::string breadcrumb;  // the labels above it joined with " › "
    friend bool operator==(const FolderCrumb&, const FolderCrumb&) = default;
};
// Every folder of the tree, depth first in order, appended to `out`.
void folder_breadcrumbs(const std::vector<VaultTreeNode>& nodes, const VaultIndex& index,
                        const std::vector<std::string>& parents, std::vector<FolderCrumb>& out);

// Every board file of the tree, depth first in order, appended to `out`.
void collect_boards_in_tree(const std::vector<VaultTreeNode>& nodes, std::vector<std::filesystem::path>& out);

}  // namespace tavrik
