#pragma once
// The one-shot workers of encrypted vaults: unlocking one, making a new one and changing its
// passphrase. Each runs on its own thread, owns its inputs (the passphrase is wiped once the
// key is derived), sends one result and asks for a repaint; the frame loop takes the results
// in with take_vault_worker_results. Only the newest worker of a kind is heard.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/process/area_state/dialog_hosts.h"
#include "app/process/area_state/pending_dialog.h"
#include "app/process/vault_state/vault_results.h"
#include "fs/sealed_vault.h"

namespace tavrik {

struct App;

inline constexpr std::string_view kNoPassphraseToChange = "this vault has no passphrase to change";

// Why an unlock failed: the passphrase didn't open its slot; the slot opened but the body didn't
// unseal; or the file, its head or the key derivation failed.
enum class UnlockFailure : std::uint8_t { None, WrongPassphrase, Damaged, Unreadable };

struct UnlockResult {
    std::shared_ptr<SealedVault> vault;  // none on failure
    UnlockFailure failure = UnlockFailure::None;
    std::string message;  // Damaged and Unreadable
};

// Opens the vault file with the passphrase; the derived and data keys are wiped on every path.
UnlockResult unlock_sealed_vault(const std::filesystem::path& path, std::string_view passphrase);
// What the failure notice says: "the passphrase is wrong", "the passphrase opened it, and what it
// opened isn't right: " and the message, or the message itself.
std::string unlock_failure_text(const UnlockResult& result);
// Makes a new encrypted vault; refuses when anything is at the path already.
VaultOpenResult create_sealed_vault(const std::filesystem::path& path, std::string_view passphrase,
                                    const KdfParams& params);

void unlock_vault(App& app, const std::filesystem::path& path, SecretText passphrase);
void spawn_create_encrypted_vault(App& app, const std::filesystem::path& path, SecretText passphrase);
void change_passphrase(App& app, SecretText passphrase, double now);
// The workers above as the dialogs' host (`DialogHosts::vaults`).
std::shared_ptr<VaultWorkers> sealed_vault_workers();
// Takes at most one result of each kind: an opened vault becomes the open vault (its key kept
// here when that was asked), a wrong passphrase asks again, other failures are posted.
void take_vault_worker_results(App& app, double now);

}  // namespace tavrik
