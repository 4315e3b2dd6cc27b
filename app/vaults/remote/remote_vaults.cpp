#include "app/vaults/remote/remote_vaults.h"

#include "app/notes/documents/auto_properties.h"
#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/vaults/remote/remote_servers.h"
#include "remote/remote_vault.h"
#include "remote/server_address.h"
#include "remote/state_records.h"

namespace tavrik {
namespace {

// The properties stamped on every save: the vault sends their lines whole. Each save tells it
// again, as the settings name them then.
void tell_stamp_keys(const App& app, RemoteVaultOps& remote) {
    std::vector<std::string> keys;
    for (auto& [name, value] : automatic_values(app, 2)) keys.push_back(name);
    remote.set_stamp_keys(std::move(keys));
}

class RemoteVaults final : public RemoteHost {
public:
    explicit RemoteVaults(App& app) : app_(app) {}

    Result<RemoteDescriptor> read_descriptor(const std::filesystem::path& marker) override {
        Result<remote::Remote> remote = remote::read_remote_descriptor(marker);
        if (!remote) return make_error(remote.error());
        if (!remote::is_usable_vault_id(remote->vault)) return make_error("that remote vault's id can't be right");
        return RemoteDescriptor{remote->server, remote->vault};
    }
    Result<std::shared_ptr<Fs>> open(const std::filesystem::path& marker, const RemoteDescriptor& vault) override {
        RemoteServers* servers = remote_servers_of(app_);
        if (!servers) return make_error("there's no vault-server client in this run");
        Result<std::shared_ptr<Fs>> fs = remote::open_remote(marker, servers->client_for_server(app_, vault.server));
        if (fs && app_.waker) (*fs)->as_remote()->set_remote_waker([waker = app_.waker] { waker->wake(); });
        if (fs) tell_stamp_keys(app_, *(*fs)->as_remote());
        return fs;
    }
    // What the server keeps, oldest first; empty while the first fetch runs.
    Result<std::vector<RemoteVersion>> page_versions(std::string_view vault_path) override {
        RemoteVaultOps* remote = app_.fs ? app_.fs->as_remote() : nullptr;
        if (!remote) return make_error("this vault isn't a remote vault");
        std::vector<RemoteVersion> out;
        for (const remote::RemoteVersionEntry& v : remote->page_versions(vault_path))
            out.push_back({v.ended, v.author, v.n});
        return out;
    }
    Result<std::optional<std::string>> page_version_text(std::string_view vault_path, std::uint64_t n) override {
        RemoteVaultOps* remote = app_.fs ? app_.fs->as_remote() : nullptr;
        if (!remote) return make_error("this vault isn't a remote vault");
        return remote->page_version_text(vault_path, n);
    }

private:
    App& app_;
};

}  // namespace

std::shared_ptr<RemoteHost> remote_vaults(App& app) { return std::make_shared<RemoteVaults>(app); }

// The window's status kinds are the vault's, number for number.
static_assert(static_cast<int>(RemoteSyncState::Fetching) == static_cast<int>(remote::SyncStatus::Kind::Fetching));
static_assert(static_cast<int>(RemoteSyncState::Deleted) == static_cast<int>(remote::SyncStatus::Kind::DeletedOnServer));
static_assert(static_cast<int>(RemoteSyncState::ServerLost) == static_cast<int>(remote::SyncStatus::Kind::ServerLost));
static_assert(static_cast<int>(RemoteSyncState::NotSyncing) == static_cast<int>(remote::SyncStatus::Kind::NotSyncing));

Notice lost_server_notice(std::string text) {
    Notice notice = Notice::warning(std::move(text)).with_heading("The server lost this vault").sticky();
    using Choice = notice_action::RemoteVaultChoice::Choice;
    notice.actions.push_back({"Send this computer's notes", notice_action::RemoteVaultChoice{Choice::SendThisComputers}});
    notice.actions.push_back({"Connect to another vault", notice_action::RunCommand{"vault.connect"}});
    notice.actions.push_back({"Keep working offline", notice_action::RemoteVaultChoice{Choice::KeepOffline}});
    return notice;
}

void answer_lost_server(App& app, notice_action::RemoteVaultChoice answer, double now) {
    RemoteVaultOps* remote = app.fs ? app.fs->as_remote() : nullptr;
    if (!remote || remote->status().kind != remote::SyncStatus::Kind::ServerLost) return;
    if (answer.choice == notice_action::RemoteVaultChoice::Choice::SendThisComputers) {
        log_at(LogLevel::Info, kAppLogTarget, "Sending this computer's notes to the server as they are");
        remote->send_this_computers_notes();
        set_status(app, "Sending this computer's notes to the server", now);
        return;
    }
    log_at(LogLevel::Info, kAppLogTarget, "Working offline: the server lost this vault");
    set_status(app, "Working offline: nothing is sent, nothing here is deleted", now);
}

RemoteVaultStatus remote_vault_status(const RemoteVaultOps& remote) {
    const remote::SyncStatus status = remote.status();
    const bool why_shown =
        status.kind == remote::SyncStatus::Kind::Fetching || status.kind == remote::SyncStatus::Kind::NotSyncing;
    return RemoteVaultStatus{RemoteSync{static_cast<RemoteSyncState>(status.kind), status.count,
                                        why_shown ? status.message : std::string()},
                             remote.unsent_count(),
                             remote::server_host(remote.server())};
}

}  // namespace tavrik
