#include "app/process/area_state/dialog_hosts.h"

#include "app/process/logging/not_in_build.h"

namespace tavrik {
namespace {

Error missing(std::string_view what, std::string_view told) {
    note_not_in_build(what);
    return make_error(std::string(told));
}

class VaultWorkersStandIn final : public VaultWorkers {
public:
    Result<void> unlock_vault(App&, const std::filesystem::path&, std::string_view) override {
        return missing("encrypted vaults", "Encrypted vaults aren't in this build");
    }
    Result<void> create_encrypted_vault(App&, const std::filesystem::path&, std::string_view) override {
        return missing("encrypted vaults", "Encrypted vaults aren't in this build");
    }
    Result<void> change_passphrase(App&, std::string_view, double) override {
        return missing("encrypted vaults", "Encrypted vaults aren't in this build");
    }
    void stop_waiting(App&) override {}
};

class ServerHostStandIn final : public ServerHost {
public:
    std::optional<std::string> invite_code(std::string_view) override { return std::nullopt; }
    Result<void> fetch_server_info(App&, const std::string&) override {
        return missing("remote vaults", "Remote vaults aren't in this build");
    }
    std::optional<std::string> check_sign_in_texts(const ConnectForm&, std::string_view, std::string_view,
                                                    bool) override {
        return std::nullopt;
    }
    Result<void> sign_in(App&, const ConnectForm&, const std::string&, const std::string&, const std::string&,
                         const std::string&) override {
        return missing("remote vaults", "Remote vaults aren't in this build");
    }
    Result<void> redeem_invite(App&, const ConnectForm&, const std::string&, const std::string&,
                               const std::string&) override {
        return missing("remote vaults", "Remote vaults aren't in this build");
    }
    void keep_remote_vault(App&, const std::string&, const RemoteVaultInfo&) override {
        note_not_in_build("remote vaults");
    }
    void drop_connect_worker(App&) override {}
    std::string device_name() override { return "tavrik on Linux"; }
    void sign_out_of_open_vault(App&, double) override { note_not_in_build("remote vaults"); }
};

}  // namespace

std::shared_ptr<VaultWorkers> vault_workers_not_in_build() { return std::make_shared<VaultWorkersStandIn>(); }
std::shared_ptr<ServerHost> server_host_not_in_build() { return std::make_shared<ServerHostStandIn>(); }

}  // namespace tavrik
