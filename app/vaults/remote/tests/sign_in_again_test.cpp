// A server that forgot this computer's sign-in (set up anew, or wiped): the sign-in form comes
// at once with the server's reason, whether the open vault's sync met the refusal or the
// Connect dialog's kept session did.
#include "app/vaults/remote/remote_servers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "app/frame/check_disk.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/vaults/remote/remote_vaults.h"
#include "remote/server_address.h"
#include "remote/state_records.h"
#include "remote/tests/remote_vault_fixture.h"
#include "ui/kit/gui/gui_context.h"
#include <imgui.h>

namespace tavrik {
namespace {

using namespace std::chrono_literals;
using remote::testing::VaultServer;
using remote::testing::Waiter;

class SignInAgain : public remote::testing::RemoteVault {};

TEST_F(SignInAgain, AForgottenSignInShowsTheFormAtOnceWithTheServersReason) {
    struct Case {
        const char* name;
        bool vault_open;  // the open vault's sync meets the refusal; else the Connect dialog does
    };
    for (const Case c : {Case{"the open vault's sync", true}, Case{"the Connect dialog", false}}) {
        SCOPED_TRACE(c.name);
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server);
        server.add_team();
        testing_app::TempVault v("tavrik-sign-in-again");
        std::shared_ptr<RemoteServers> host = remote_servers();
        v.app.dialog_hosts.remote = host;
        v.app.remote_host = remote_vaults(v.app);
        std::shared_ptr<remote::Client> client = host->client_for_server(v.app, server.address());
        ASSERT_TRUE(client->sign_in("ann@example.org", "pw", {"d", "desk"}).ok());
        std::shared_ptr<Fs> fs;
        if (c.vault_open) {
            const auto desc = home / c.name / "Team.tremote";
            std::filesystem::create_directories(desc.parent_path());
            std::ofstream(desc) << remote::write_remote_json({server.address(), "v1", "Team", ""});
            auto opened = remote::open_remote(desc, client, {.long_poll = 1s, .poll_floor = 100ms});
            ASSERT_TRUE(opened.ok()) << opened.error();
            fs = *opened;
            fs->as_remote()->set_remote_waker(Waiter::waker(waiter));
            ASSERT_TRUE(wait_until([&] { return fs->as_remote()->status().kind == remote::SyncStatus::Kind::UpToDate; }));
            v.app.vault_path = desc;
            v.app.fs = fs;
        }
        // The server set up anew: every session it handed out is forgotten.
        server.must({{"cmd", "forget"}});
        if (!c.vault_open) {
            dialog_kind::Connect connect;
            connect.form->address = server.address();
            connect.form->busy = true;
            v.app.pending_dialog = std::move(connect);
            ASSERT_TRUE(host->fetch_server_info(v.app, server.address()).ok());
        }
        GuiContext gui;
        ImGuiContext* imgui = ImGui::CreateContext();
        gui.attach_to_current_imgui();
        struct Ends {
            ImGuiContext* imgui;
            ~Ends() { ImGui::DestroyContext(imgui); }
        } ends{imgui};
        double clock = 1.0;
        ConnectForm* form = nullptr;
        const bool shown = waiter->until([&] {
            check_disk(v.app, gui, clock += 0.1);
            auto* connect = v.app.pending_dialog ? std::get_if<dialog_kind::Connect>(&*v.app.pending_dialog) : nullptr;
            form = connect ? connect->form.get() : nullptr;
            return form && form->step == ConnectStep::Who && !form->busy;
        }, 10s);
        ASSERT_TRUE(shown) << "the sign-in form never showed";
        EXPECT_EQ(form->error, std::optional<std::string>("That session has ended."));
        EXPECT_EQ(form->server, remote::normalize_server(server.address()));
        EXPECT_FALSE(client->has_session());
        if (!c.vault_open) continue;
        // Closed without signing in: not asked again while the vault stays signed out.
        v.app.pending_dialog.reset();
        for (int i = 0; i < 5; ++i) check_disk(v.app, gui, clock += 0.1);
        EXPECT_FALSE(v.app.pending_dialog.has_value());
        // Signed in through the form: the vault opens again and syncs on.
        dialog_kind::Connect again;
        again.form->server = remote::normalize_server(server.address());
        again.form->step = ConnectStep::Who;
        again.form->busy = true;
        ASSERT_TRUE(host->sign_in(v.app, *again.form, "ann@example.org", "pw", "", "desk").ok());
        v.app.pending_dialog = std::move(again);
        EXPECT_TRUE(waiter->until([&] {
            check_disk(v.app, gui, clock += 0.1);
            return v.app.fs != fs;
        }, 10s)) << "the vault wasn't opened again";
        RemoteVaultOps* again_ops = v.app.fs ? v.app.fs->as_remote() : nullptr;
        ASSERT_NE(again_ops, nullptr);
        EXPECT_TRUE(wait_until([&] { return again_ops->status().kind == remote::SyncStatus::Kind::UpToDate; }))
            << again_ops->status().message;
        v.app.fs.reset();
        fs.reset();
    }
}

}  // namespace
}  // namespace tavrik
