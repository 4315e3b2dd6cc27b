#include "app/panels/tree_reveal.h"

#include "app/process/record/app.h"
#include "fs/vault_path.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

void reveal_in_tree(App& app, const std::filesystem::path& path) {
    app.sidebar_shown = true;
    if (!app.vault_path) return;
    for (std::filesystem::path folder = path.parent_path(); folder != *app.vault_path; folder = folder.parent_path()) {
        const std::optional<std::string> inside = vault_path_of(*app.vault_path, folder);
        if (!inside) break;
        app.sidebar_collapsed.erase(*inside);
    }
    app.sidebar_reveals.push_back(path);
    if (GuiContext* g = gui_if_any()) g->request_repaint();
}

void start_sidebar_rename(App& app, const std::filesystem::path& path) {
    reveal_in_tree(app, path);
    app.sidebar_selection = path;
    app.sidebar_rename = path;
    // The sidebar opens the field in the next frame, which comes at once, before any key.
    if (GuiContext* g = gui_if_any()) g->request_repaint();
}

void follow_rename_in_tree(App& app, const std::filesystem::path& from, const std::filesystem::path& to) {
    app.sidebar_moves.emplace_back(from, to);
    if (GuiContext* g = gui_if_any()) g->request_repaint();
}

}  // namespace tavrik
