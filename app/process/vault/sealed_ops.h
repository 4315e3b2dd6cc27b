#pragma once
// Keeping an open encrypted vault in step with its file and with this computer: sealing after
// saves, and keeping or forgetting its key here.

#include <chrono>
#include <optional>
#include <string>

namespace tavrik {

struct App;

// The longest seal_after_save waits for queued state-file writes before it gives up this time.
inline constexpr std::chrono::seconds kSealWait{10};

// Waits (at most kSealWait) for the state-file writer, then flushes the vault's file system;
// an encrypted vault is sealed into its file. A seal that went to this computer's copy beside
// the file (another writer replaced it) saved the edits: the status line names the copy. A
// failure posts "Vault not saved"; the next save tries again. Gives the failure's text when the
// vault is an encrypted one, whose edits are then only in memory (a remote vault keeps them on
// this computer whatever its flush says).
std::optional<std::string> seal_after_save(App& app, double now = 0.0);
// Keeps the open encrypted vault's key on this computer (in the secret store), or forgets it.
// Does nothing for other vaults.
void change_vault_keep(App& app, bool keep, double now = 0.0);

}  // namespace tavrik
