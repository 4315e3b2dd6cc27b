#pragma once
// The system pickers that choose a vault: a folder to open, and where a new vault goes.

#include <filesystem>
#include <optional>

namespace tavrik {

struct App;

// "Open a folder of notes", starting at the open vault; the picked folder is switched to.
void open_folder_dialog(App& app, double now);
// "Open an encrypted vault": one existing .tvault file, started beside the open vault; the
// picked file is switched to, a cancel does nothing.
void pick_encrypted_vault(App& app, double now);
// Where a new vault goes: an encrypted vault's file ("Vault.tvault" suggested) or a folder.
std::optional<std::filesystem::path> pick_new_vault_location(App& app, bool encrypted);
// Asks where a new encrypted vault goes, then shows its passphrase form blank; a cancelled
// picker changes nothing.
void open_new_vault_dialog(App& app);

}  // namespace tavrik
