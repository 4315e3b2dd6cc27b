#include "app/process/vault/sealed_ops.h"

#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/vault/secret_store_choice.h"
#include "app/process/vault/vault_notice.h"
#include "app/process/vault/kept_key.h"
#include "core/vault/state_writer.h"
#include "fs/sealed_vault.h"
#include "shared/quote.h"

namespace tavrik {
namespace {

Result<void> keep_or_forget(App& app, SealedVault& vault, bool keep, double now) {
    const std::string account = kept_key_account(sealed_vault_id(vault));
    std::shared_ptr<SecretStore> secrets = secret_store(app, now);
    if (!keep) {
        if (Result<void> forgot = forget_kept_key(vault); !forgot) return forgot;
        return secrets->remove(account);
    }
    Result<VaultKey> key = keep_key_here(vault);
    if (!key) return std::move(key).take_error();
    std::string text = kept_key_text(*key);
    wipe(*key);
    Result<void> stored = secrets->write(account, text);
    wipe(text.data(), text.size());
    if (!stored) {
        (void)forget_kept_key(vault);
        return stored;
    }
    return {};
}

}  // namespace

std::optional<std::string> seal_after_save(App& app, double now) {
    if (!app.fs || (!app.fs->as_sealed() && !app.fs->as_remote())) return std::nullopt;
    const std::shared_ptr<SealedVault> sealed = app.fs->as_sealed();
    auto unsaved = [&](const std::string& error) -> std::optional<std::string> {
        app.vault_state.seal_owed = true;
        log_at(LogLevel::Warn, kAppLogTarget, "Couldn't seal the vault: " + error);
        post_warning(app, "Vault not saved", "This vault couldn't be written: " + error, now);
        if (!sealed) return std::nullopt;
        return error;
    };
    if (!wait_for_state_writes(std::chrono::steady_clock::now() + kSealWait))
        return unsaved("its state files are still being written");
    const bool owed = sealed && sealed->dirty();
    if (FsResult<void> flushed = app.fs->flush(); !flushed) return unsaved(flushed.error());
    app.vault_state.seal_owed = false;
    if (!owed) return std::nullopt;
    if (std::optional<std::filesystem::path> copy = sealing_into_copy(*sealed)) {
        log_at(LogLevel::Info, kAppLogTarget,
               "Sealed the vault into " + copy->string() + ": something else has written " +
                   sealed->path().string());
        set_status(app, "Saved beside the vault, as " + curly_quoted(copy->filename().string()) +
                            ": something else has written the vault's own file",
                   now);
    }
    return std::nullopt;
}

void change_vault_keep(App& app, bool keep, double now) {
    if (!app.fs) return;
    std::shared_ptr<SealedVault> vault = app.fs->as_sealed();
    if (!vault) return;
    if (Result<void> changed = keep_or_forget(app, *vault, keep, now); !changed) {
        log_at(LogLevel::Warn, kAppLogTarget, "Couldn't change what this computer keeps for the vault: " + changed.error());
        post_warning(app, "Nothing was changed", changed.error(), now);
    }
}

}  // namespace tavrik
