// The settings pages' vault and font asks.
#include "app/commands/vault_choice/vault_settings.h"

#include <gtest/gtest.h>

#include "app/process/file_dialogs.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "app/tests/cheap_kdf.h"
#include "app/process/vault/tests/shown_notices.h"
#include "app/process/vault/kept_key.h"
#include "app/process/vault/sealed_ops.h"
#include "core/secrets/keychain_store.h"
#include "core/secrets/secret_store.h"
#include "core/vault/state_writer.h"
#include "fs/disk_fs.h"
#include "fs/sealed_fs.h"
#include "fs/sealed_vault.h"
#include "ui/pages/settings_pages/settings_page.h"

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
    // The General page shows no passphrase or vault switches for it.
    const VaultFlags flags = open_vault_flags(app);
    EXPECT_FALSE(flags.encrypted || flags.plugins_allowed || flags.opens_without_asking);
}

TEST_F(VaultSettings, AnEncryptedVaultChangesItsPassphraseAndPluginFlag) {
    const stdfs::path file = homes.root / "Secret.tvault";
    auto vault = create_vault_file(file, "pw", kCheapKdf);
    ASSERT_TRUE(vault);
    app.vault_path = file;
    app.fs = std::make_shared<SealedFs>(*vault);
    EXPECT_TRUE(open_vault_flags(app).encrypted);
    EXPECT_FALSE(open_vault_flags(app).plugins_allowed);
    app.pending_dialog = dialog_kind::AddPastedFiles{};  // taken over by the passphrase dialog
    EXPECT_TRUE(vault_settings_action(app, settings_action::ChangePassphrase{}, 1.0));
    ASSERT_TRUE(app.pending_dialog);
    EXPECT_TRUE(std::holds_alternative<dialog_kind::ChangePassphrase>(*app.pending_dialog));

    EXPECT_FALSE(plugins_may_have_vault(**vault));
    EXPECT_TRUE(vault_settings_action(app, settings_action::AllowPlugins{true}, 1.0));
    EXPECT_TRUE(plugins_may_have_vault(**vault));
    EXPECT_TRUE(open_vault_flags(app).plugins_allowed);  // the switch shows it in the next frame
    EXPECT_TRUE(testing_app::shown_notices(app).empty());

    // "Open without asking" keeps the key in the keychain and forgets it again.
    auto secrets = std::make_shared<MemorySecretStore>();
    app.keychain = KeychainStore::make([secrets] { return KeychainBackend{secrets, std::nullopt}; });
    const std::string account = kept_key_account(sealed_vault_id(**vault));
    EXPECT_TRUE(vault_settings_action(app, settings_action::RememberVault{true}, 1.0));
    EXPECT_TRUE(open_vault_flags(app).opens_without_asking);
    EXPECT_TRUE(secrets->read(account).value().has_value());
    EXPECT_TRUE(vault_settings_action(app, settings_action::RememberVault{false}, 1.0));
    EXPECT_FALSE(open_vault_flags(app).opens_without_asking);
    EXPECT_FALSE(secrets->read(account).value().has_value());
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
