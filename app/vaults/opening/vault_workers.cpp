#include "app/vaults/opening/vault_workers.h"

#include <sys/stat.h>

#include <system_error>
#include <thread>

#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/vault/sealed_ops.h"
#include "app/process/vault/vault_notice.h"
#include "app/vaults/opening/open_vault.h"
#include "fs/disk_file.h"
#include "fs/sealed_fs.h"

namespace tavrik {
namespace {

VaultOpenResult open_failed(const std::filesystem::path& path, std::string error, bool wrong = false) {
    return {path, nullptr, wrong, std::move(error)};
}

// Runs the job on a thread of its own; when no thread can be started it runs here.
template <typename Job>
void run_detached(Job job) {
    auto shared = std::make_shared<Job>(std::move(job));
    try {
        std::thread([shared] { (*shared)(); }).detach();
    } catch (const std::system_error&) {
        (*shared)();
    }
}

template <typename T>
void start_worker(std::optional<Receiver<T>>& slot, const std::shared_ptr<RepaintWaker>& waker,
                  std::function<T()> work) {
    auto [tx, rx] = make_channel<T>();
    slot = std::move(rx);
    run_detached([tx = std::move(tx), waker, work = std::move(work)]() mutable {
        tx.send(work());
        if (waker) waker->wake();
    });
}

}  // namespace

std::string unlock_failure_text(const UnlockResult& result) {
    switch (result.failure) {
        case UnlockFailure::None: return {};
        case UnlockFailure::WrongPassphrase: return "the passphrase is wrong";
        case UnlockFailure::Damaged: return "the passphrase opened it, and what it opened isn't right: " + result.message;
        case UnlockFailure::Unreadable: break;
    }
    return result.message;
}

UnlockResult unlock_sealed_vault(const std::filesystem::path& path, std::string_view passphrase) {
    auto unreadable = [](std::string message) { return UnlockResult{nullptr, UnlockFailure::Unreadable, std::move(message)}; };
    FsResult<std::string> file = read_disk_file(path);
    if (!file) return unreadable(path.string() + " couldn't be read: " + file.error());
    Result<VaultHead> head = parse_vault_head(*file);
    if (!head) return unreadable(head.error());
    Result<VaultKey> key = derive_vault_key(passphrase, head->salt, head->kdf);
    if (!key) return unreadable(key.error());
    std::optional<VaultKey> data = unwrap_key(head->passphrase_slot, *key);
    wipe(*key);
    if (!data) return UnlockResult{nullptr, UnlockFailure::WrongPassphrase, {}};
    Result<std::shared_ptr<SealedVault>> vault = unseal_vault(path, *file, *head, *data);
    wipe(*data);
    if (!vault) return UnlockResult{nullptr, UnlockFailure::Damaged, vault.error()};
    return UnlockResult{std::move(*vault), UnlockFailure::None, {}};
}

VaultOpenResult create_sealed_vault(const std::filesystem::path& path, std::string_view passphrase,
                                    const KdfParams& params) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0) return open_failed(path, path.string() + " is already there");
    Result<std::shared_ptr<SealedVault>> vault = create_vault_file(path, passphrase, params);
    if (!vault) return open_failed(path, vault.error());
    return {path, std::move(*vault), false, {}};
}

void unlock_vault(App& app, const std::filesystem::path& path, SecretText passphrase) {
    app.pending_dialog = dialog_kind::Unlocking{path};
    auto secret = std::make_shared<SecretText>(std::move(passphrase));
    start_worker<VaultOpenResult>(app.vault_state.vault_open_rx, app.waker, [path, secret] {
        UnlockResult unlocked = unlock_sealed_vault(path, secret->view());
        secret->wipe();
        if (unlocked.vault) return VaultOpenResult{path, std::move(unlocked.vault), false, {}};
        if (unlocked.failure == UnlockFailure::WrongPassphrase) return open_failed(path, {}, true);
        return open_failed(path, unlock_failure_text(unlocked));
    });
}

void spawn_create_encrypted_vault(App& app, const std::filesystem::path& path, SecretText passphrase) {
    app.pending_dialog = dialog_kind::Unlocking{path};
    auto secret = std::make_shared<SecretText>(std::move(passphrase));
    std::optional<KdfParams> fixed = app.vault_state.kdf_for_new_vaults;
    start_worker<VaultOpenResult>(app.vault_state.vault_open_rx, app.waker, [path, secret, fixed] {
        VaultOpenResult result = create_sealed_vault(path, secret->view(), fixed ? *fixed : calibrate_kdf());
        secret->wipe();
        result.made = true;
        return result;
    });
}

void change_passphrase(App& app, SecretText passphrase, double now) {
    set_status(app, "Changing the passphrase. Turning a passphrase into a key is slow on purpose.", now);
    Notice notice = Notice::info("Changing the passphrase. Turning a passphrase into a key is slow on purpose.");
    notice.on_screen.reset();
    if (app.vault_state.passphrase_notice) send_notice_message(app.notices.sender, notice_message::Dismiss{*app.vault_state.passphrase_notice});
    app.vault_state.passphrase_notice = post_notice(app.notices.sender, std::move(notice));
    auto secret = std::make_shared<SecretText>(std::move(passphrase));
    std::shared_ptr<Fs> fs = app.fs;
    start_worker<PassphraseChangeResult>(app.vault_state.passphrase_rx, app.waker, [fs, secret] {
        PassphraseChangeResult result;
        std::shared_ptr<SealedVault> vault = fs ? fs->as_sealed() : nullptr;
        if (!vault) {
            result.error = std::string(kNoPassphraseToChange);
        } else if (Result<void> changed = change_vault_passphrase(*vault, secret->view()); !changed) {
            result.error = changed.error();
        }
        secret->wipe();
        return result;
    });
}

namespace {

class SealedVaultWorkers final : public VaultWorkers {
public:
    Result<void> unlock_vault(App& app, const std::filesystem::path& vault, std::string_view passphrase) override {
        tavrik::unlock_vault(app, vault, SecretText(passphrase));
        return {};
    }
    Result<void> create_encrypted_vault(App& app, const std::filesystem::path& location,
                                        std::string_view passphrase) override {
        spawn_create_encrypted_vault(app, location, SecretText(passphrase));
        return {};
    }
    Result<void> change_passphrase(App& app, std::string_view passphrase, double now) override {
        if (!app.fs || !app.fs->as_sealed()) return make_error(std::string(kNoPassphraseToChange));
        tavrik::change_passphrase(app, SecretText(passphrase), now);
        return {};
    }
    void stop_waiting(App& app) override { app.vault_state.vault_open_rx.reset(); }
};

}  // namespace

std::shared_ptr<VaultWorkers> sealed_vault_workers() { return std::make_shared<SealedVaultWorkers>(); }

void take_vault_worker_results(App& app, double now) {
    if (app.vault_state.vault_open_rx) {
        Received<VaultOpenResult> got = app.vault_state.vault_open_rx->try_recv();
        if (got.status != RecvStatus::Empty) {
            app.vault_state.vault_open_rx.reset();
            if (app.pending_dialog && std::holds_alternative<dialog_kind::Unlocking>(*app.pending_dialog)) {
                app.pending_dialog.reset();
            }
            if (got.value) {
                VaultOpenResult& result = *got.value;
                if (result.vault) {
                    open_vault(app, result.path, std::make_shared<SealedFs>(std::move(result.vault)), now);
                    if (app.keep_key_choice) {
                        app.keep_key_choice = false;
                        change_vault_keep(app, true, now);
                    }
                } else {
                    std::string text = result.wrong_passphrase ? std::string("the passphrase is wrong") : result.error;
                    log_at(LogLevel::Error, kAppLogTarget, "Couldn't open the vault " + result.path.string() + ": " + text);
                    post_warning(app, "That vault couldn't be opened", std::move(text), now);
                    // An unlock asks again, over whatever dialog is up; a vault that couldn't be
                    // made has nothing to unlock.
                    if (!result.made) {
                        app.pending_dialog = dialog_kind::Unlock{result.path, SecretText{}, result.wrong_passphrase,
                                                                 app.keep_key_choice};
                    }
                }
            }
        }
    }
    if (app.vault_state.passphrase_rx) {
        Received<PassphraseChangeResult> got = app.vault_state.passphrase_rx->try_recv();
        if (got.status != RecvStatus::Empty) {
            app.vault_state.passphrase_rx.reset();
            if (app.vault_state.passphrase_notice) {
                send_notice_message(app.notices.sender, notice_message::Dismiss{*app.vault_state.passphrase_notice});
                app.vault_state.passphrase_notice.reset();
            }
            if (got.value && !got.value->error) {
                Notice notice = Notice::success("It opens with the new passphrase from now on.");
                notice.heading = "Passphrase changed";
                set_status(app, "Passphrase changed", now);
                post_notice(app.notices.sender, std::move(notice));
            } else if (got.value) {
                log_at(LogLevel::Error, kAppLogTarget, "Couldn't change the passphrase: " + *got.value->error);
                post_warning(app, "Passphrase not changed", *got.value->error, now);
            }
        }
    }
}

}  // namespace tavrik
