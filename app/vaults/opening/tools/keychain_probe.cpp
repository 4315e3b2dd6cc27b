// Keeps, finds and forgets an encrypted vault's key in the system keychain, as the application
// does. "keep FILE" makes the vault (passphrase "pw") when it is missing, opens it and keeps its
// key, printing the keychain entry's name; "open FILE" opens it with the kept key alone and
// prints "opened" or "asks"; "forget FILE" forgets the key again. The keychain test drives it.

#include <cstdio>
#include <memory>
#include <string>

#include "app/process/record/app.h"
#include "app/desktop/recycle_bin.h"
#include "app/vaults/opening/open_vault.h"
#include "app/vaults/opening/vault_target.h"
#include "app/vaults/opening/vault_workers.h"
#include "app/process/vault/kept_key.h"
#include "app/process/vault/sealed_ops.h"
#include "app/process/vault/system_keychain.h"
#include "core/secrets/keychain_store.h"
#include "core/vault/state_writer.h"
#include "fs/sealed_fs.h"
#include "fs/sealed_vault.h"

int keychain_probe_main(int argc, char** argv) {
    using namespace tavrik;
    if (argc != 3) {
        std::fprintf(stderr, "usage: keychain_probe keep|open|forget VAULT_FILE\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::filesystem::path file = argv[2];
    App app;
    app.persists = false;
    app.device_id = "probe";
    app.recycle_bin = std::make_shared<RecordingRecycleBin>();
    app.keychain = KeychainStore::make(system_keychain);
    if (std::optional<std::string> message = app.keychain->take_error()) {
        std::fprintf(stderr, "keychain: %s\n", message->c_str());
        return 1;
    }

    int status = 0;
    if (mode == "open") {
        open_vault_target(app, file, 0);
        const bool opened = app.vault_path == file && app.fs && app.fs->as_sealed();
        std::puts(opened ? "opened" : "asks");
    } else if (mode == "keep" || mode == "forget") {
        if (!std::filesystem::exists(file)) {
            if (!create_vault_file(file, "pw", KdfParams{64, 1, 1, kKdfArgon2id})) return 1;
        }
        UnlockResult unlocked = unlock_sealed_vault(file, "pw");
        if (!unlocked.vault) {
            std::fprintf(stderr, "couldn't open %s: %s\n", file.c_str(), unlock_failure_text(unlocked).c_str());
            return 1;
        }
        const std::string account = kept_key_account(sealed_vault_id(*unlocked.vault));
        open_vault(app, file, std::make_shared<SealedFs>(std::move(unlocked.vault)), 0);
        change_vault_keep(app, mode == "keep", 0);
        std::puts(account.c_str());
    } else {
        status = 2;
    }
    wait_for_state_writes();
    return status;
}
