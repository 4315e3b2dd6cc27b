#include "app/frame/regions/workspace_calls.h"

#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

void save_workspace_of(App& app) { save_workspace(app); }

void switch_vault_to(App& app, const std::filesystem::path& vault, double now) {
    if (app.vault_path && vault::same_components(*app.vault_path, vault)) return;
    switch_vault(app, vault, now);
}

}  // namespace tavrik
