#include "app/vaults/tree/tree_actions.h"

#include <filesystem>
#include <vector>

#include "app/process/record/app.h"
#include "app/vaults/tree/new_board.h"
#include "app/vaults/tree/tree_moves.h"
#include "app/vaults/tree/tree_rename.h"
#include "core/vault/vault_tree.h"

namespace tavrik {
namespace {

// Only paths in the open vault are acted on; the vault's own folder counts.
bool in_vault(const App& app, const std::filesystem::path& path) {
    return app.vault_path && vault::starts_with_components(path, *app.vault_path);
}

}  // namespace

bool run_tree_action(App& app, const SidebarAction& action, double now) {
    using namespace sidebar_action;
    if (const auto* rename = std::get_if<Rename>(&action)) {
        const std::filesystem::path path(rename->path);
        if (in_vault(app, path) && !vault::same_components(path, *app.vault_path))
            (void)sidebar_item_action(app, path, rename->name, now);
        app.focus_editor_request = true;  // the typing goes back to the note
    } else if (const auto* move = std::get_if<MoveInto>(&action)) {
        const std::filesystem::path item(move->dragged), folder(move->folder);
        if (in_vault(app, item) && in_vault(app, folder)) (void)move_to_vault_top(app, item, folder, now);
    } else if (const auto* many = std::get_if<MoveSelectionInto>(&action)) {
        const std::filesystem::path folder(many->folder);
        if (!in_vault(app, folder)) return true;
        std::vector<std::filesystem::path> items;
        for (const std::string& p : many->paths) {
            if (in_vault(app, p)) items.emplace_back(p);
        }
        move_selection_to_vault_top(app, items, folder, now);
    } else if (const auto* reorder = std::get_if<Reorder>(&action)) {
        const std::filesystem::path dragged(reorder->dragged), row(reorder->row);
        if (in_vault(app, dragged) && in_vault(app, row)) drop_beside(app, dragged, row, reorder->after, now);
    } else if (std::holds_alternative<NewCanvas>(action)) {
        new_board(app, std::nullopt, now);
    } else {
        return false;
    }
    return true;
}

}  // namespace tavrik
