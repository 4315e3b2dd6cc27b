#include "app/notes/documents/save_all.h"

#include "app/notes/documents/board_saves.h"
#include "app/notes/documents/save_document.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/vault/sealed_ops.h"
#include "app/process/record/app.h"

namespace tavrik {

std::vector<SaveFailure> save_all(App& app, double now) {
    std::vector<SaveFailure> failures;
    for (std::size_t i = 0; i < app.notes.size(); ++i) {
        if (SaveResult saved = save_note_tab(app, i, true, now); !saved)
            failures.push_back({app.notes[i].path, saved.reason()});
    }
    for (std::size_t i = 0; i < app.boards.size(); ++i) {
        if (std::optional<std::string> failed = save_board(app, i, now))
            failures.push_back({app.boards[i].path, std::move(*failed)});
    }
    for (std::size_t i = 0; i < app.drawings.size(); ++i) {
        if (std::optional<std::string> failed = save_drawing(app, i, now))
            failures.push_back({app.drawings[i].path, std::move(*failed)});
    }
    // Edits of an encrypted vault that reached no file are lost if the vault closes now.
    if (std::optional<std::string> unsealed = seal_after_save(app, now))
        failures.push_back({app.fs->root(), std::move(*unsealed)});
    return failures;
}

}  // namespace tavrik
