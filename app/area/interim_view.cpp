#include "app/area/interim_view.h"

#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/new_note.h"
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
    // The first readable note in tree order, one in the templates folder only when there is no
    // other: a template is no note to start on.
    const std::optional<std::filesystem::path> templates = templates_folder_path(app);
    auto first_in = [&](const auto& self, const std::vector<VaultTreeNode>& nodes,
                        bool skip_templates) -> const VaultTreeNode* {
        for (const VaultTreeNode& node : nodes) {
            if (node.children) {
                if (skip_templates && templates && same_path(node.path.native(), templates->native())) continue;
                if (const VaultTreeNode* found = self(self, *node.children, skip_templates)) return found;
            } else if (!node.unreadable && is_note_path(node.path.native())) {
                return &node;
            }
        }
        return nullptr;
    };
    for (const bool skip_templates : {true, false}) {
        if (const VaultTreeNode* found = first_in(first_in, app.tree.nodes, skip_templates)) return found->path;
    }
    return std::nullopt;
}

}  // namespace tavrik
