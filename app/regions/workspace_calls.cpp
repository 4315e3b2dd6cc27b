#include "app/regions/workspace_calls.h"

#include "app/vault/switch_vault.h"

namespace tavrik {

void save_workspace_of(App& app) { save_workspace(app); }

std::vector<std::string> app_tag_list(const VaultIndex& index) { return sorted_tags(index); }

}  // namespace tavrik
