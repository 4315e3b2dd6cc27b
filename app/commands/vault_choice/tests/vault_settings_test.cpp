// The settings pages' vault and font asks.
#include "app/commands/vault_choice/vault_settings.h"

#include <gtest/gtest.h>

#include "app/process/file_dialogs.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "app/tests/cheap_kdf.h"
#include "app/process/vault/tests/shown_notices.h"
#include "app/process/vault/sealed_ops.h"
#include "core/vault/state_writer.h"
#include "fs/disk_fs.h"
#include "fs/sealed_fs.h"
#include "fs/sealed_vault.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::kCheapKdf;

struct VaultSettings : ::testing::Test {
    testing_app::TempHomes homes;
    App app;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    void SetUp() override {
        app.persists = false;
        app.dialogs = dialogs;
        app.recycle_bin = std::make_shared<RecordingRecycleBin>();
        app.vault_path = homes.root;
        app.fs = std::make_shared<DiskFs>(homes.root);
    }
    void TearDown() override { wait_for_state_writes(); }
};

TEST_F(VaultSettings, AFolderVaultHasNoPassphraseAndNoPluginFlag) {
    EXPECT_TRUE(vault_settings_action(app, settings_action::ChangePassphrase{}, 1.0));
    EXPECT_TRUE(vault_settings_action(app, settings_action::AllowPlugins{true}, 1.0));
    EXPECT_FALSE(app.pending_dialog);
    EXPECT_TRUE(testing_app::shown_notices(app).empty());
    EXPECT_FALSE(vault_settings_action(app, settings_action::Close{}, 1.0));  // left to the caller
}

TEST_F(VaultSettings, AnEncryptedVaultChangesItsPassphraseAndPluginFlag) {
    const stdfs::path file = homes.root / "Secret.tvault";
    auto vault = create_vault_file(file, "pw", kCheapKdf);
    ASSERT_TRUE(vault);
    app.vault_path = file;
    app.fs = std::make_shared<SealedFs>(*vault);
    EXPECT_TRUE(vault_settings_action(app, settings_action::ChangePassphrase{}, 1.0));
    ASSERT_TRUE(app.pending_dialog);
    EXPECT_TRUE(std::holds_alternative<dialog_kind::ChangePassphrase>(*app.pending_dialog));

    EXPECT_FALSE(plugins_may_have_vault(**vault));
    EXPECT_TRUE(vault_settings_action(app, settings_action::AllowPlugins{true}, 1.0));
    EXPECT_TRUE(plugins_may_have_vault(**vault));
    EXPECT_TRUE(testing_app::shown_notices(app).empty());
}

TEST_F(VaultSettings, TheNewButtonStartsANewEncryptedVault) {
    dialogs->answer({});
    EXPECT_TRUE(vault_settings_action(app, settings_action::NewVault{}, 1.0));
    EXPECT_FALSE(app.pending_dialog);  // the picker was cancelled
    dialogs->answer({homes.root / "Mine.tvault"});
    EXPECT_TRUE(vault_settings_action(app, settings_action::NewVault{}, 1.0));
    ASSERT_TRUE(app.pending_dialog);
    const auto* form = std::get_if<dialog_kind::NewEncryptedVault>(&*app.pending_dialog);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->vault, homes.root / "Mine.tvault");
    EXPECT_EQ(dialogs->requests().back().title, "Where the vault goes");
}

TEST_F(VaultSettings, FontsAndTheBackdropComeFromPickedFiles) {
    dialogs->answer({});
    EXPECT_TRUE(vault_settings_action(app, settings_action::PickFont{true}, 1.0));
    EXPECT_EQ(app.settings.code_font, "");
    EXPECT_EQ(dialogs->requests().back().title, "A font for code");
    EXPECT_EQ(dialogs->requests().back().filter, (FileFilter{"Fonts", {"ttf", "otf", "ttc", "otc"}}));

    dialogs->answer({"/fonts/Mono.ttf"});
    EXPECT_TRUE(vault_settings_action(app, settings_action::PickFont{true}, 1.0));
    EXPECT_EQ(app.settings.code_font, "/fonts/Mono.ttf");
    dialogs->answer({"/fonts/Serif.otf"});
    EXPECT_TRUE(vault_settings_action(app, settings_action::PickFont{false}, 1.0));
    EXPECT_EQ(dialogs->requests().back().title, "A font for notes");
    EXPECT_EQ(app.settings.text_font, "/fonts/Serif.otf");

    dialogs->answer({"/pictures/sky.webp"});
    EXPECT_TRUE(vault_settings_action(app, settings_action::PickBackdrop{}, 1.0));
    EXPECT_EQ(dialogs->requests().back().title, "A picture behind the window");
    EXPECT_EQ(app.settings.backdrop, "/pictures/sky.webp");
}

}  // namespace
}  // namespace tavrik
