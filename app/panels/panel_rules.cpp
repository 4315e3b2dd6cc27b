#include "app/panels/panel_rules.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/search/search_index.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_index.h"
#include "ui/kit/paint/icon_pack.h"

namespace tavrik {
std::optional<PlainData> value_to_data(const nlohmann::json& value) {
    if (value.is_string()) return PlainData(value.get<std::string>());
    if (value.is_boolean()) return PlainData(value.get<bool>());
    if (value.is_number_integer()) {
        // Integers parsed as such: whole, so the magnitude alone decides.
        const double d = value.get<double>();
        if (std::fabs(d) < 1e15) return PlainData(value.get<std::int64_t>());
        return PlainData(d);
    }
    if (value.is_number()) {
        const double d = value.get<double>();
        if (std::fabs(d) < 1e15 && std::trunc(d) == d) return PlainData(static_cast<std::int64_t>(d));
        return PlainData(d);
    }
    if (value.is_array()) {
        ValueList items;
        for (const nlohmann::json& item : value) {
            std::optional<PlainData> converted = value_to_data(item);
            if (!converted) return std::nullopt;
            items.push_back(std::move(*converted));
        }
        return PlainData(std::move(items));
    }
    return std::nullopt;
}

void folder_breadcrumbs(const std::vector<VaultTreeNode>& nodes, const VaultIndex& index,
                        const std::vector<std::string>& parents, std::vector<FolderCrumb>& out) {
    for (const VaultTreeNode& node : nodes) {
        if (!node.is_folder()) continue;
        const std::string name = node.path.filename().string();
        std::string label = name;
        if (const VaultTreeNode* note = folder_note_of(node)) {
            if (std::optional<std::string> title = note_title(index, note->path)) label = *title;
        }
        std::string crumb;
        for (std::size_t i = 0; i < parents.size(); ++i) {
            if (i > 0) crumb += " \u203a ";
            crumb += parents[i];
        }
        out.push_back(FolderCrumb{node.path, label, crumb});
        std::vector<std::string> below = parents;
        below.push_back(label);
        folder_breadcrumbs(*node.children, index, below, out);
    }
}

void collect_boards_in_tree(const std::vector<VaultTreeNode>& nodes, std::vector<std::filesystem::path>& out) {
    for (const VaultTreeNode& node : nodes) {
        if (node.is_folder()) {
            collect_boards_in_tree(*node.children, out);
        } else if (is_board_file(node.path.generic_string())) {
            out.push_back(node.path);
        }
    }
}

}  // namespace tavrik
