#include "app/process/vault/switch_vault.h"

#include <string>
#include <vector>

#include "app/notes/documents/save_all.h"
#include "app/process/record/app.h"
#include "app/vaults/opening/vault_target.h"
#include "app/process/vault/switch_anyway.h"
#include "core/vault/note_path.h"

namespace tavrik {

void switch_vault(App& app, const std::filesystem::path& vault, double now) {
    std::vector<SaveFailure> failures = save_all(app, now);
    if (!failures.empty()) {
        // Nothing is dropped here: the vault stays open until the user answers.
        std::vector<std::string> texts;
        texts.reserve(failures.size());
        for (const SaveFailure& f : failures) {
            const std::filesystem::path name = f.path.has_filename() ? f.path.filename() : f.path;
            texts.push_back("\u201c" + vault::lossy_utf8(name.native()) + "\u201d: " + f.error);
        }
        app.pending_dialog = dialog_kind::CouldntSaveBeforeSwitch{vault, std::move(texts)};
        return;
    }
    open_vault_target(app, vault, now);
}

void switch_vault_unsaved(App& app, const std::filesystem::path& vault, double now) { open_vault_target(app, vault, now); }

}  // namespace tavrik
