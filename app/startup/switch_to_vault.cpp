#include "app/vault/switch_vault.h"

#include <string>
#include <vector>

#include "app/notes_stub/save_all.h"
#include "app/record/app.h"
#include "app/startup/vault_target.h"
#include "core/vault/note_path.h"

namespace tavrik {

void switch_vault(App& app, const std::filesystem::path& vault, double now) {
    std::vector<SaveFailure> failures = save_all(app, now);
    if (!failures.empty()) {
        std::string names;
        for (const SaveFailure& f : failures) {
            if (!names.empty()) names += "\u201d, \u201c";
            names += vault::lossy_utf8(f.path.filename().native());
        }
        set_status(app, "Couldn't save \u201c" + names + "\u201d, so the vault stays open", now);
        return;
    }
    open_vault_target(app, vault, now);
}

}  // namespace tavrik
