#include "app/vaults/tree/tree_moves.h"

#include <algorithm>
#include <set>

#include "app/panels/tree_reveal.h"
#include "app/notes/documents/rename_entry.h"
#include "app/notes/note_ops/path_lists.h"
#include "app/process/record/note_targets.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/notes/disk_paths.h"
#include "app/vaults/tree/tree_rename.h"
#include "core/vault/manual_order.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"
#include "shared/quote.h"

namespace tavrik {
namespace {

std::string leaf_name_text(const std::filesystem::path& path) { return path_component_text(path.filename()); }

}  // namespace

std::string target_label(const App& app, const std::filesystem::path& folder) {
    if (app.vault_path && vault::same_components(*app.vault_path, folder)) return "the top of the vault";
    return display_name(app, folder);
}

std::vector<VaultTreeNode> entries_without(const std::vector<VaultTreeNode>& entries, const std::filesystem::path& path) {
    std::vector<VaultTreeNode> out;
    for (const VaultTreeNode& entry : entries) {
        if (!vault::same_components(entry.path, path)) out.push_back(VaultTreeNode{entry.name, entry.path, {}});
    }
    return out;
}

bool move_to_vault_top(App& app, const std::filesystem::path& item, const std::filesystem::path& folder, double now) {
    const std::optional<std::string> name = vault::last_name_of(item);
    if (!name || !can_move_into(item, folder)) return false;
    const std::string label = target_label(app, folder);
    const std::filesystem::path target = folder / *name;
    if (path_exists(app.fs.get(), target)) {
        set_status(app, label + " already has a " + curly_quoted(*name), now);
        return false;
    }
    const std::string shown = display_name(app, item);
    FsResult<RewriteCounts> moved = rename_entry(app, item, target, now);
    if (!moved) {
        set_status(app, "Couldn't move " + curly_quoted(shown) + ": " + moved.error(), now);
        return false;
    }
    std::string status = "Moved " + curly_quoted(*name) + " to " + label;
    if (const std::string outcome = rewrite_outcome_text(*moved); !outcome.empty()) status += " \u00b7 " + outcome;
    set_status(app, std::move(status), now);
    follow_rename_in_tree(app, item, target);
    reveal_in_tree(app, target);
    app.sidebar_selection = target;
    return true;
}

void move_selection_to_vault_top(App& app, const std::vector<std::filesystem::path>& selected,
                                 const std::filesystem::path& folder, double now) {
    // A copy: the caller may pass the sidebar's selection itself, which each move re-points and
    // the end empties. A selected folder's contents move with it, not again on their own.
    const std::vector<std::filesystem::path> items = outermost_selected(selected);
    if (items.size() == 1) {
        (void)move_to_vault_top(app, items.front(), folder, now);
        return;
    }
    std::size_t moved = 0;
    for (const std::filesystem::path& item : items) {
        if (can_move_into(item, folder) && move_to_vault_top(app, item, folder, now)) ++moved;
    }
    app.sidebar_multi_selection.clear();
    if (!items.empty() && moved == items.size()) {
        set_status(app, "Moved " + std::to_string(moved) + " items to " + target_label(app, folder), now);
    }
}

void drop_beside(App& app, const std::filesystem::path& dragged, const std::filesystem::path& anchor, bool after,
                 double now) {
    if (!app.vault_path || !app.fs || !vault::last_name_of(anchor) || !anchor.has_parent_path()) return;
    const std::filesystem::path folder = anchor.parent_path();
    std::filesystem::path item = dragged;
    if (!dragged.has_parent_path() || !vault::same_components(dragged.parent_path(), folder)) {
        if (!move_to_vault_top(app, dragged, folder, now)) return;
        item = folder / dragged.filename();
    }
    const std::filesystem::path& root = *app.vault_path;
    ManualOrder& order = app.vault_state.note_order;
    const std::vector<VaultTreeNode>* children = tree_folder_children(app.tree.nodes, root, folder);
    if (!children) return;
    bool changed = false;
    if (!folder_has_manual_order(order, root, folder)) {
        std::vector<std::string> names;
        for (const VaultTreeNode& child : *children) names.push_back(leaf_name_text(child.path));
        set_folder_order(order, root, folder, names);
        changed = true;
    }
    const std::vector<VaultTreeNode> others = entries_without(*children, item);
    std::size_t position = others.size();
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (vault::same_components(others[i].path, anchor)) {
            position = i + (after ? 1 : 0);
            break;
        }
    }
    const auto [before, at] = neighbour_positions(order, root, folder, others, position);
    if (set_manual_position(order, root, folder, leaf_name_text(item), before, at)) changed = true;
    if (!changed) return;
    write_order_file(order, app.fs);
    rescan_vault(app, std::nullopt, std::nullopt, now);
}

}  // namespace tavrik
