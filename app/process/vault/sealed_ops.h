#pragma once
// Keeping an open encrypted vault in step with its file and with this computer: sealing after
// saves, and keeping or forgetting its key here.

#include <chrono>

namespace tavrik {

struct App;

// The longest seal_after_save waits for queued state-file writes before it gives up this time.
inline constexpr std::chrono::seconds kSealWait{10};

// Waits (at most kSealWait) for the state-file writer, then flushes the vault's file system;
// an encrypted vault is sealed into its file. A failure posts "Vault not saved"; the next save
// tries again.
void seal_after_save(App& app, double now = 0.0);
// Keeps the open encrypted vault's key on this computer (in the secret store), or forgets it.
// Does nothing for other vaults.
void change_vault_keep(App& app, bool keep, double now = 0.0);

}  // namespace tavrik
