#pragma once
// The pickers that choose a vault: a folder to open, and where a new vault goes.

#include <filesystem>
#include <functional>
#include <optional>

namespace tavrik {

struct App;

// "Open a folder of notes", starting at the open vault; the picked folder is switched to.
void open_folder_dialog(App& app, double now);
// "Open an encrypted vault": one existing .tvault file, started beside the open vault; the
// picked file is switched to, a cancel does nothing.
void pick_encrypted_vault(App& app, double now);
// What follows the choice of a place: the place, none when the picker was cancelled.
using LocationThen = std::function<void(App&, std::optional<std::filesystem::path>, double now)>;
// Where a new vault goes: an encrypted vault's file ("Vault.tvault" suggested) or a folder.
void pick_new_vault_location(App& app, bool encrypted, LocationThen then, double now);
// Asks where a new encrypted vault goes, then shows its passphrase form blank; a cancelled
// picker changes nothing.
void open_new_vault_dialog(App& app, double now);

}  // namespace tavrik
