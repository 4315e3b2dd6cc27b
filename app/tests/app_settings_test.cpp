// The application over its settings and session files: read at start, saved after a change,
// damaged files kept aside with a notice, the session written at quit and read at the next start.

#include <gtest/gtest.h>

#include "app/process/record/app_settings.h"
#include "app/notes/quit.h"
#include "app/launch/startup/app_new.h"
#include "app/tests/app_test_util.h"
#include "app/process/vault/startup_index.h"
#include "core/vault/state_writer.h"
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

}  // namespace
}  // namespace tavrik
