#pragma once
// The subsystems the dialog answers hand their work to, each behind one narrow interface. The
// stand-ins used where a subsystem is not in this build do nothing visible, log that once,
// and answer with an error the caller shows; they never pretend to have done the work.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/process/area_state/pending_dialog.h"
#include "core/value/value.h"
#include "shared/result.h"

namespace tavrik {

struct App;

// Encrypted single-file vaults: the one-shot workers that open, make and re-key them. Each
// worker reports through the one vault-open receiver, which the host holds.
class VaultWorkers {
public:
    virtual ~VaultWorkers() = default;
    // Starts unlocking and sets the Unlocking dialog.
    virtual Result<void> unlock_vault(App& app, const std::filesystem::path& vault, std::string_view passphrase) = 0;
    virtual Result<void> create_encrypted_vault(App& app, const std::filesystem::path& location,
                                                std::string_view passphrase) = 0;
    virtual Result<void> change_passphrase(App& app, std::string_view passphrase, double now) = 0;
    // Drops the vault-open receiver: a running unlock or create is no longer waited for.
    virtual void stop_waiting(App& app) = 0;
};

// Vault servers: the Connect dialog's workers, which report through the one connect receiver
// the host holds.
class ServerHost {
public:
    virtual ~ServerHost() = default;
    // The code of an invite link, or none for a plain address.
    virtual std::optional<std::string> invite_code(std::string_view text) = 0;
    virtual Result<void> fetch_server_info(App& app, const std::string& address) = 0;
    // The server's rules for a name and, for a new account, a password; the first broken
    // rule's message.
    virtual std::optional<std::string> check_sign_in_texts(const ConnectForm& form, std::string_view name,
                                                            std::string_view password, bool new_account) = 0;
    virtual Result<void> sign_in(App& app, const ConnectForm& form, const std::string& name,
                                 const std::string& password, const std::string& code, const std::string& device) = 0;
    virtual Result<void> redeem_invite(App& app, const ConnectForm& form, const std::string& name,
                                       const std::string& password, const std::string& device) = 0;
    virtual void keep_remote_vault(App& app, const std::string& server, const RemoteVaultInfo& vault) = 0;
    // Drops the connect receiver: a running worker's result is thrown away.
    virtual void drop_connect_worker(App& app) = 0;
    virtual std::string device_name() = 0;
    // Signs out of the open remote vault's server; nothing when the open vault isn't remote.
    virtual void sign_out_of_open_vault(App& app, double now) = 0;
};

// The hosts an App starts with: stand-ins for subsystems not in this build.
std::shared_ptr<VaultWorkers> vault_workers_not_in_build();
std::shared_ptr<ServerHost> server_host_not_in_build();

struct DialogHosts {
    std::shared_ptr<VaultWorkers> vaults = vault_workers_not_in_build();
    std::shared_ptr<ServerHost> remote = server_host_not_in_build();
};

}  // namespace tavrik
