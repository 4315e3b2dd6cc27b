#include "app/process/vault/place_names.h"

#include "app/process/record/app.h"
#include "core/history/kept_undo.h"
#include "fs/vault_path.h"
#include "ui/shell/sidebar/vault_texts.h"

namespace tavrik {

namespace {

constexpr std::string_view kUndoFolder = ".tavrik/undo/";

}  // namespace

bool is_undo_file(std::string_view inside) { return inside.starts_with(kUndoFolder); }

std::string unsaved_state_heading(const App& app, std::string_view inside) {
    if (!is_undo_file(inside)) return "Couldn't write " + std::string(inside);
    const std::string vault = app.vault_path ? " in " + vault_label(*app.vault_path) : std::string();
    // An undo file is named after its note's path: the open note it belongs to, when one does.
    if (app.fs) {
        for (const OpenNote& note : app.notes) {
            const std::optional<std::string> path = vault_path_of(app.fs->root(), note.path);
            if (!path || undo_file_path(*path) != inside) continue;
            return "Couldn't save the undo history of \u201c" + *path + "\u201d" + vault;
        }
    }
    return "Couldn't save a note's undo history" + vault;
}

std::string reason_without_path(std::string_view message) {
    constexpr std::string_view kOpen = "\u201c", kClose = "\u201d: ";
    if (!message.starts_with(kOpen)) return std::string(message);
    const std::size_t end = message.find(kClose);
    if (end == std::string_view::npos) return std::string(message);
    return std::string(message.substr(end + kClose.size()));
}

}  // namespace tavrik
