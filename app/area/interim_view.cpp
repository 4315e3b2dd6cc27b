#include "app/area/interim_view.h"

#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "core/vault/note_path.h"

namespace tavrik {

void show_note(App& app, const std::filesystem::path& note, double now) {
    app.view.shown = note;
    app.view.error.reset();
    if (!app.fs || !app.vault_path) return;
    if (!vault::strip_root(note, *app.vault_path)) {
        app.view.error = "This note lies outside the vault";
        return;
    }
    // A permanent tab in the editor area; a file that can't be read says so on the status line.
    open_document(app, note, true, OpenOptions{}, now);
    if (!note_index_of_path(app, note)) app.view.error = "Couldn't open this note";
}

std::optional<std::filesystem::path> first_note(const App& app) {
    // The vault's own welcome note comes first, as the demo vault's does.
    for (const VaultTreeNode& top : app.tree.nodes) {
        if (!top.is_folder() && top.path.filename() == "Welcome.md") return top.path;
    }
    // The first readable note in tree order.
    auto first_in = [](const auto& self, const std::vector<VaultTreeNode>& nodes) -> const VaultTreeNode* {
        for (const VaultTreeNode& node : nodes) {
            if (node.children) {
                if (const VaultTreeNode* found = self(self, *node.children)) return found;
            } else if (!node.unreadable && is_note_path(node.path.native())) {
                return &node;
            }
        }
        return nullptr;
    };
    if (const VaultTreeNode* found = first_in(first_in, app.tree.nodes)) return found->path;
    return std::nullopt;
}

}  // namespace tavrik
