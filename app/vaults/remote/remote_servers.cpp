#include "app/vaults/remote/remote_servers.h"
#include "app/process/jobs/named_thread.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>

#include "app/notes/dialogs/connect_dialog.h"
#include "app/process/device_id.h"
#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/vault/secret_store_choice.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/vault_notice.h"
#include "core/markdown/unicode_text.h"
#include "remote/remote_vault.h"
#include "remote/server_address.h"
#include "remote/state_records.h"
#include "shared/config_dir.h"
#include "shared/utf8.h"
#include "shared/version.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

ServerInfo info_of(const remote::Info& info) {
    return ServerInfo{info.name, {}, remote::sign_in_kinds(info.auth), info.fields};
}

RemoteVaultInfo vault_of(const remote::VaultInfo& v) {
    return RemoteVaultInfo{v.id, v.name, std::string(remote::role_name(v.role)), v.pages.value_or(0),
                           v.about.value_or("")};
}

template <typename Work>
void start_connect_worker(App& app, RemoteServers& host, Work work) {
    auto [tx, rx] = make_channel<ConnectAnswer>();
    host.answers = std::move(rx);
    auto job = std::make_shared<Work>(std::move(work));
    (void)start_named_thread("tavrik connect", [tx = std::move(tx), waker = app.waker, job]() mutable {
        tx.send((*job)());
        if (waker) waker->wake();
    });
}

// Lists the vaults after a sign-in, or says why not.
ConnectAnswer vaults_after(const std::shared_ptr<remote::Client>& client, const remote::ServerResult<void>& signed_in) {
    ConnectAnswer a{client->server()};
    if (!signed_in) {
        a.error = signed_in.error().text();
        return a;
    }
    auto listed = client->list_vaults();
    if (!listed) {
        a.error = listed.error().text();
        // A kept session the server no longer knows: signing in again is the way on.
        a.sign_in = listed.error().kind == remote::ServerError::Kind::SignedOut;
        return a;
    }
    std::vector<RemoteVaultInfo> vaults;
    for (const remote::VaultInfo& v : *listed) vaults.push_back(vault_of(v));
    a.vaults = std::move(vaults);
    return a;
}

remote::Device device_of(App& app, const std::string& name) {
    return remote::Device{read_or_make_device_id(app.config_home), name};
}

// The open remote vault, when it is on the server, among the vaults listed and signed out.
std::optional<std::filesystem::path> open_vault_on(App& app, const std::string& server,
                                                   const std::vector<RemoteVaultInfo>& listed) {
    RemoteVaultOps* remote = app.fs ? app.fs->as_remote() : nullptr;
    if (!remote || !app.vault_path || remote->status().kind != remote::SyncStatus::Kind::SignedOut) return std::nullopt;
    Result<remote::Remote> descriptor = remote::read_remote_descriptor(*app.vault_path);
    if (!descriptor || remote::normalize_server(descriptor->server) != server) return std::nullopt;
    for (const RemoteVaultInfo& v : listed)
        if (v.id == descriptor->vault) return *app.vault_path;
    return std::nullopt;
}

}  // namespace

DeviceNames device_names(std::string_view setting) {
    std::string computer;
    for (const char* variable : {"HOSTNAME", "COMPUTERNAME"}) {
        const char* value = std::getenv(variable);
        if (value && is_utf8(value) && !mdtext::trim_white(value).empty()) {
            computer = value;
            break;
        }
    }
    if (computer.empty()) {
        std::ifstream file("/etc/hostname");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (is_utf8(text)) computer = std::string(mdtext::trim_white(text));
    }
    if (computer.empty()) computer = "tavrik on windows";
    return {setting.empty() ? computer : std::string(setting), computer};
}

std::shared_ptr<remote::Client> RemoteServers::client_for_server(App& app, std::string_view address) {
    const std::string server = remote::normalize_server(address);
    if (auto it = clients_.find(server); it != clients_.end()) return it->second;
    const std::optional<std::string> instance = multi_name();
    remote::KeptEntry entry = remote::keychain_entry(secret_store(app, 0.0), server, instance.value_or(""));
    remote::ClientConfig config{.user_agent = std::string("tavrik/") + kVersion, .ca_file = ca_file};
    auto client = std::make_shared<remote::Client>(server, std::move(entry), std::move(config));
    clients_.emplace(server, client);
    return client;
}

std::optional<std::string> RemoteServers::invite_code(std::string_view text) {
    return remote::invite_code_from_link(text);
}

Result<void> RemoteServers::fetch_server_info(App& app, const std::string& address) {
    std::shared_ptr<remote::Client> client = client_for_server(app, address);
    start_connect_worker(app, *this, [client] {
        ConnectAnswer a{client->server()};
        auto info = client->get_info();
        if (info) {
            a.info = info_of(*info);
        } else {
            a.error = info.error().text();
        }
        return a;
    });
    return {};
}

std::optional<std::string> RemoteServers::check_sign_in_texts(const ConnectForm& form, std::string_view name,
                                                               std::string_view password, bool new_account) {
    if (!form.info) return std::nullopt;
    if (auto complaint = remote::check_entry(form.info->fields.user, name, "Name")) return complaint;
    if (new_account && !password.empty())
        return remote::check_entry(form.info->fields.password, password, "Password");
    return std::nullopt;
}

Result<void> RemoteServers::sign_in(App& app, const ConnectForm& form, const std::string& name,
                                    const std::string& password, const std::string& code, const std::string& device) {
    std::shared_ptr<remote::Client> client = client_for_server(app, form.server.empty() ? form.address : form.server);
    const remote::Device me = device_of(app, device);
    const SignInMode mode = form.mode;
    start_connect_worker(app, *this, [client, me, mode, name, password, code] {
        switch (mode) {
            case SignInMode::Password: return vaults_after(client, client->sign_in(name, password, me));
            case SignInMode::Token: {
                auto person = client->sign_in_with_token(code);
                return vaults_after(client, person ? remote::ServerResult<void>() : person.error());
            }
            case SignInMode::Setup: break;
        }
        return vaults_after(client, client->setup_server(code, name, password, me));
    });
    return {};
}

Result<void> RemoteServers::redeem_invite(App& app, const ConnectForm& form, const std::string& name,
                                          const std::string& password, const std::string& device) {
    std::shared_ptr<remote::Client> client = client_for_server(app, form.server.empty() ? form.address : form.server);
    const remote::Device me = device_of(app, device);
    const std::string code = form.invite.value_or("");
    std::optional<std::string> pw;
    if (!password.empty()) pw = password;
    start_connect_worker(app, *this, [client, me, code, name, pw] {
        ConnectAnswer a{client->server()};
        auto redeemed = client->redeem_invite(code, name, pw, me);
        if (redeemed) {
            a.vaults = std::vector<RemoteVaultInfo>{vault_of(*redeemed)};
            a.joined = true;
        } else {
            a.error = redeemed.error().text();
        }
        return a;
    });
    return {};
}

std::filesystem::path remote_descriptor_path(const std::filesystem::path& config_home, std::string_view server,
                                             const RemoteVaultInfo& vault) {
    // The cleaned name trimmed of blanks; "Vault" when nothing is left.
    const std::string cleaned = remote::clean_folder_name(vault.name);
    const std::string_view trimmed = mdtext::trim_white(cleaned);
    return config_home / "remote" / remote::clean_host_name(remote::server_host(server)) / vault.id /
           ((trimmed.empty() ? std::string("Vault") : std::string(trimmed)) + ".tremote");
}

void RemoteServers::keep_remote_vault(App& app, const std::string& server, const RemoteVaultInfo& vault) {
    const double now = gui().time();
    if (!app.config_home) {
        set_status_str(app, "There's no config folder to keep a remote vault in", now);
        return;
    }
    constexpr std::string_view kNotKept = "That vault couldn't be kept on this computer";
    // The id names a folder: one from a hostile server must not climb out of remote/.
    if (!remote::is_usable_vault_id(vault.id)) {
        post_warning(app, std::string(kNotKept), "that remote vault's id can't be right", now);
        return;
    }
    const std::filesystem::path descriptor = remote_descriptor_path(*app.config_home, server, vault);
    std::error_code ec;
    if (!std::filesystem::exists(descriptor, ec)) {
        Result<void> written = remote::write_remote_descriptor(descriptor, {server, vault.id, vault.name, ""});
        if (!written) {
            post_warning(app, std::string(kNotKept), written.error(), now);
            return;
        }
    }
    switch_vault(app, descriptor, now);
}

void RemoteServers::list_vaults(App& app, const std::string& server) {
    std::shared_ptr<remote::Client> client = client_for_server(app, server);
    start_connect_worker(app, *this, [client] { return vaults_after(client, {}); });
}

void RemoteServers::ask_sign_in_again(App& app, const RemoteVaultOps& remote) {
    const remote::SyncStatus status = remote.status();
    if (status.kind != remote::SyncStatus::Kind::SignedOut || !app.vault_path) {
        asked_sign_in_.reset();
        return;
    }
    if (asked_sign_in_ == app.vault_path || app.pending_dialog) return;
    asked_sign_in_ = app.vault_path;
    dialog_kind::Connect connect;
    ConnectForm& form = *connect.form;
    form.address = form.server = remote::normalize_server(remote.server());
    form.error = status.message.empty() ? std::string("Sign in to this server again.") : status.message;
    form.busy = true;
    app.pending_dialog = std::move(connect);
    (void)fetch_server_info(app, form.server);
}

void RemoteServers::drop_connect_worker(App&) { answers.reset(); }

std::string RemoteServers::device_name() { return device_names("").send; }

void RemoteServers::sign_out(App& app, std::string_view address) {
    std::shared_ptr<remote::Client> client = client_for_server(app, address);
    (void)start_named_thread("tavrik sign-out", [client] { client->sign_out(); });
}

// "Signed out of HOST" at once; the request runs on a worker and its outcome is dropped.
void RemoteServers::sign_out_of_open_vault(App& app, double now) {
    if (!app.vault_path || app.vault_path->extension() != ".tremote") return;
    Result<remote::Remote> descriptor = remote::read_remote_descriptor(*app.vault_path);
    if (!descriptor) return;
    sign_out(app, descriptor->server);
    set_status(app, "Signed out of " + remote::server_host(descriptor->server), now);
}

std::shared_ptr<RemoteServers> remote_servers() { return std::make_shared<RemoteServers>(); }

RemoteServers* remote_servers_of(App& app) { return dynamic_cast<RemoteServers*>(app.dialog_hosts.remote.get()); }

void take_connect_answers(App& app) {
    RemoteServers* host = remote_servers_of(app);
    if (!host || !host->answers) return;
    Received<ConnectAnswer> got = host->answers->try_recv();
    if (got.status == RecvStatus::Empty) return;
    host->answers.reset();
    if (!got.value || !app.pending_dialog) return;
    auto* connect = std::get_if<dialog_kind::Connect>(&*app.pending_dialog);
    if (!connect || !connect->form) return;
    ConnectForm& form = *connect->form;
    ConnectAnswer& a = *got.value;
    form.busy = false;
    if (a.error && a.sign_in) {
        // Its session refused: the sign-in form, with the server's reason.
        form.error = *a.error;
        form.server = a.server;
        if (!form.info) {
            form.busy = true;
            (void)host->fetch_server_info(app, form.server);
            return;
        }
        form.mode = sign_in_fields(form).front();
        form.step = ConnectStep::Who;
        return;
    }
    if (a.error) {
        form.error = *a.error;
        return;
    }
    form.server = a.server;
    if (a.info) {
        form.info = std::move(*a.info);
        form.mode = sign_in_fields(form).front();
        // Signed in already: straight to the vaults.
        if (!form.invite && host->client_for_server(app, form.server)->has_session()) {
            form.busy = true;
            host->list_vaults(app, form.server);
            return;
        }
        form.step = ConnectStep::Who;
    } else if (a.vaults) {
        form.wipe_secrets();
        // Signed in again for the open vault: it opens again and syncs on.
        if (std::optional<std::filesystem::path> open = open_vault_on(app, form.server, *a.vaults)) {
            app.pending_dialog.reset();
            switch_vault(app, *open, gui().time());
            return;
        }
        // An invite's vault, or the only one shared: kept and opened at once.
        if (a.joined || a.vaults->size() == 1) {
            const RemoteVaultInfo vault = a.vaults->front();
            const std::string server = form.server;
            app.pending_dialog.reset();
            host->keep_remote_vault(app, server, vault);
            return;
        }
        form.vaults = std::move(*a.vaults);
        form.selected = 0;
        form.step = ConnectStep::Vaults;
    }
}

}  // namespace tavrik
