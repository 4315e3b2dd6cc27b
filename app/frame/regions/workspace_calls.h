#pragma once
// Calls into the vault's lifecycle from a separate unit: the vault's header and the sidebar's
// declare different tag lists under one name.

#include <filesystem>
#include <string>
#include <vector>

namespace tavrik {

struct App;

void save_workspace_of(App& app);
// Saves every document and opens the other vault; nothing when it is the open one.
void switch_vault_to(App& app, const std::filesystem::path& vault, double now);

}  // namespace tavrik
