#pragma once
// The application's side of vault servers: one shared Client per normalised server address,
// its session kept in the keychain ("server/ADDRESS", or "multi/NAME/server/ADDRESS" for a
// named instance), and the Connect dialog's workers, whose answers the frame takes.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/process/area_state/dialog_hosts.h"
#include "remote/client.h"
#include "remote/remote_vault.h"
#include "shared/channel.h"

namespace tavrik {

struct App;

// What a Connect worker found: the server's info, or the vaults after signing in, or why not.
struct ConnectAnswer {
    std::string server;
    std::optional<ServerInfo> info;
    std::optional<std::vector<RemoteVaultInfo>> vaults;
    std::optional<std::string> error;
    bool joined = false;  // the vault an invite opened
    // The server refused the session (`error` says why): the sign-in form is shown with it.
    bool sign_in = false;
};

// The name sent when signing in, and this computer's name.
struct DeviceNames {
    std::string send;
    std::string computer;
};
DeviceNames device_names(std::string_view setting);

class RemoteServers final : public ServerHost {
public:
    std::shared_ptr<remote::Client> client_for_server(App& app, std::string_view address);

    std::optional<std::string> invite_code(std::string_view text) override;
    Result<void> fetch_server_info(App& app, const std::string& address) override;
    std::optional<std::string> check_sign_in_texts(const ConnectForm& form, std::string_view name,
                                                    std::string_view password, bool new_account) override;
    Result<void> sign_in(App& app, const ConnectForm& form, const std::string& name, const std::string& password,
                         const std::string& code, const std::string& device) override;
    Result<void> redeem_invite(App& app, const ConnectForm& form, const std::string& name,
                               const std::string& password, const std::string& device) override;
    void keep_remote_vault(App& app, const std::string& server, const RemoteVaultInfo& vault) override;
    void drop_connect_worker(App& app) override;
    std::string device_name() override;
    void sign_out_of_open_vault(App& app, double now) override;

    // Signs out of the server and forgets its session on a worker; never fails.
    void sign_out(App& app, std::string_view address);
    void list_vaults(App& app, const std::string& server);

    // The open remote vault's session was refused (a server that forgot the sign-in): the
    // sign-in form for its server comes up at once, once per refusal, with the server's reason.
    // Called every frame; nothing while another dialog is up.
    void ask_sign_in_again(App& app, const RemoteVaultOps& remote);

    std::optional<Receiver<ConnectAnswer>> answers;
    // Tests point the clients at their own CA.
    std::optional<std::string> ca_file;

private:
    std::map<std::string, std::shared_ptr<remote::Client>> clients_;
    // The vault whose refused session has had its sign-in form, until it syncs again.
    std::optional<std::filesystem::path> asked_sign_in_;
};

std::shared_ptr<RemoteServers> remote_servers();
RemoteServers* remote_servers_of(App& app);

// Takes a Connect worker's answer into the open Connect dialog.
void take_connect_answers(App& app);

// Where a kept remote vault's descriptor goes: remote/HOST/VAULT/NAME.tremote in the home.
std::filesystem::path remote_descriptor_path(const std::filesystem::path& config_home, std::string_view server,
                                             const RemoteVaultInfo& vault);

}  // namespace tavrik
