// The application over its settings and session files: read at start, saved after a change,
// damaged files kept aside with a notice, the session written at quit and read at the next start.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "app/process/record/app_settings.h"
#include "app/notes/dialogs/answer_dialog.h"
#include "app/notes/quit.h"
#include "app/launch/startup/app_new.h"
#include "app/tests/app_test_util.h"
#include "app/tests/cheap_kdf.h"
#include "app/process/vault/startup_index.h"
#include "app/process/vault/switch_vault.h"
#include "app/vaults/opening/vault_workers.h"
#include "core/vault/state_writer.h"
#include "fs/sealed_vault.h"
#include "ui/kit/harness/harness.h"
#include "ui/pages/settings/config_file.h"
#include "ui/pages/settings/settings_file.h"

namespace tavrik {
namespace {

using testing_app::read_file;
using testing_app::TempHomes;
using testing_app::write_file;

struct AppSettingsFixture : ::testing::Test {
    TempHomes homes;
    std::filesystem::path vault = homes.root / "vault";
    Harness h;

    void SetUp() override {
        reset_startup_index_for_tests();
        (void)take_config_file_notices();
        write_file(vault / "Welcome.md", "# Welcome\n");
    }
    RunOptions vault_options() const {
        RunOptions options;
        options.vault = vault;
        return options;
    }
    std::filesystem::path settings_file() const { return homes.config_home() / "settings"; }
};

TEST_F(AppSettingsFixture, ReadsTheSettingsAndSavesAChange) {
    write_file(settings_file(), "defaults\t3\ngreeting\tAda\nbind\tquick_open\tCmd+K\nfuture_key\tkept\n");
    std::unique_ptr<App> app = make_app(h.gui(), vault_options());
    EXPECT_EQ(app->settings.greeting, "Ada");
    EXPECT_EQ(app_key_bindings(app->settings.bindings).at("quick_open")->key, Key::K);
    EXPECT_TRUE(app_key_bindings(app->settings.bindings).at("quick_open")->mods.command);

    app->settings.greeting = "Grace";
    save_settings(*app);
    flush_settings_save(*app);
    std::string text = read_file(settings_file());
    EXPECT_EQ(text, settings_text(app->settings));
    EXPECT_NE(text.find("\ngreeting\tGrace\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\nfuture_key\tkept\n"));
}

TEST_F(AppSettingsFixture, ADamagedFileIsKeptAsideAndNamedOnTheStatusLine) {
    write_file(settings_file(), "greeting\t\xc3\x28\n");
    std::unique_ptr<App> app = make_app(h.gui(), vault_options());
    EXPECT_EQ(app->settings.greeting, "tavrik");
    ASSERT_TRUE(app->status.text);
    EXPECT_NE(app->status.text->find("settings.damaged-"), std::string::npos) << *app->status.text;
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(homes.config_home())) {
        if (entry.path().filename().string().starts_with("settings.damaged-")) {
            kept = read_file(entry.path()) == "greeting\t\xc3\x28\n";
        }
    }
    EXPECT_TRUE(kept);
    app->settings.greeting = "after";
    save_settings(*app);
    flush_settings_save(*app);
    EXPECT_NE(read_file(settings_file()).find("\ngreeting\tafter\n"), std::string::npos);
}

TEST_F(AppSettingsFixture, TheSessionWrittenAtQuitBringsTheVaultBack) {
    {
        std::unique_ptr<App> app = make_app(h.gui(), vault_options());
        app->sidebar_width = 300.0f;
        app->sidebar_collapsed = {"Projects"};
        on_exit(*app);
    }
    ASSERT_TRUE(wait_for_state_writes());
    std::string session = read_file(homes.config_home() / "session");
    EXPECT_NE(session.find("vault\t" + vault.string() + "\n"), std::string::npos) << session;
    EXPECT_NE(session.find("recent_vault\t" + vault.string() + "\n"), std::string::npos) << session;
    reset_startup_index_for_tests();
    std::unique_ptr<App> again = make_app(h.gui(), RunOptions{});
    EXPECT_EQ(again->vault_path, vault);
    EXPECT_EQ(again->sidebar_width, 300.0f);
    EXPECT_EQ(again->sidebar_collapsed, std::set<std::string>{"Projects"});
    on_exit(*again);
}

// The session names an encrypted vault; this start asks for its passphrase and the person does
// something else at the prompt before the window closes. The next start asks for it again,
// unless another vault was opened meanwhile: then that one opens, the locked one stays recent.
TEST_F(AppSettingsFixture, AVaultStillLockedAtQuitIsAskedForAgainAtTheNextStart) {
    // No keychain of the machine's: it would be asked for a key kept for the vault.
    struct NoSessionBus {
        std::optional<std::string> kept;
        NoSessionBus() {
            if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) kept = bus;
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavrik-no-bus", 1);
        }
        ~NoSessionBus() {
            if (kept) ::setenv("DBUS_SESSION_BUS_ADDRESS", kept->c_str(), 1);
            else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    } no_bus;

    const std::filesystem::path file = homes.root / "Secret.tvault";
    ASSERT_TRUE(create_vault_file(file, "right", testing_app::kCheapKdf));
    const std::filesystem::path session_file = homes.config_home() / "session";
    auto asks_for = [](const App& app, const std::filesystem::path& vault) {
        const auto* d = app.pending_dialog ? std::get_if<dialog_kind::Unlock>(&*app.pending_dialog) : nullptr;
        return d && d->vault == vault && !app.vault_path;
    };
    auto settle = [](App& app) {
        for (int i = 0; i < 2000 && app.vault_state.vault_open_rx; ++i) {
            take_vault_worker_results(app, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(app.vault_state.vault_open_rx) << "no unlock result within 20 s";
    };

    struct Case {
        const char* name;
        std::function<void(App&)> at_the_prompt;
        bool other_vault_opened = false;
    };
    const Case cases[] = {
        {"the window closed at the prompt", [](App&) {}},
        {"Cancel (and Escape)", [](App& app) { answer_dialog(app, 1, nullptr, 0); }},
        {"a wrong passphrase, then closed",
         [&](App& app) {
             std::get<dialog_kind::Unlock>(*app.pending_dialog).passphrase.edit() = "wrong";
             answer_dialog(app, 0, nullptr, 0);
             settle(app);
             ASSERT_TRUE(app.pending_dialog && std::get<dialog_kind::Unlock>(*app.pending_dialog).wrong);
         }},
        {"cancelled, then a folder vault opened",
         [&](App& app) {
             answer_dialog(app, 1, nullptr, 0);
             switch_vault(app, vault, 0);
             ASSERT_EQ(app.vault_path, vault);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(session_file, "vault\t" + file.string() + "\nrecent_vault\t" + file.string() + "\n");
        reset_startup_index_for_tests();
        {
            std::unique_ptr<App> app = make_app(h.gui(), RunOptions{});
            ASSERT_TRUE(asks_for(*app, file));
            c.at_the_prompt(*app);
            on_exit(*app);
        }
        ASSERT_TRUE(wait_for_state_writes());
        const std::string session = read_file(session_file);
        const std::filesystem::path named = c.other_vault_opened ? vault : file;
        EXPECT_NE(session.find("vault\t" + named.string() + "\n"), std::string::npos) << session;
        EXPECT_NE(session.find("recent_vault\t" + file.string() + "\n"), std::string::npos) << session;

        reset_startup_index_for_tests();
        std::unique_ptr<App> again = make_app(h.gui(), RunOptions{});
        if (c.other_vault_opened) {
            EXPECT_EQ(again->vault_path, vault);
            EXPECT_FALSE(again->pending_dialog);
        } else {
            EXPECT_TRUE(asks_for(*again, file));
        }
        on_exit(*again);
        ASSERT_TRUE(wait_for_state_writes());
    }
}

}  // namespace
}  // namespace tavrik
