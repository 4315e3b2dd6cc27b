// The pickers that choose a vault.
#include "app/commands/vault_choice/vault_pickers.h"

#include <gtest/gtest.h>

#include "app/process/file_dialogs.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "core/vault/state_writer.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

TEST(VaultPickers, StartWhereTheVaultIsAndOpenWhatIsPicked) {
    testing_app::TempHomes homes;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    App app;
    app.persists = false;
    app.dialogs = dialogs;
    app.recycle_bin = std::make_shared<RecordingRecycleBin>();
    const stdfs::path chosen = homes.root / "Chosen";
    stdfs::create_directories(chosen);

    dialogs->answer({});
    dialogs->answer({chosen});
    open_folder_dialog(app, 0);  // cancelled: nothing happens
    EXPECT_FALSE(app.vault_path);
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].title, "Open a folder of notes");
    EXPECT_FALSE(dialogs->requests()[0].folder);
    open_folder_dialog(app, 0);
    EXPECT_EQ(app.vault_path, chosen);

    (void)pick_new_vault_location(app, true);
    const FileDialogRequest file = dialogs->requests().back();
    EXPECT_EQ(file.title, "Where the vault goes");
    EXPECT_EQ(file.file_name, "Vault.tvault");
    EXPECT_EQ(file.filter, (FileFilter{"Encrypted vault", {"tvault"}}));
    EXPECT_EQ(file.folder, chosen);

    // With an encrypted vault open, pickers start in the folder that holds its file.
    testing_app::write_file(homes.root / "Sealed.tvault", "x");
    app.vault_path = homes.root / "Sealed.tvault";
    (void)pick_new_vault_location(app, false);
    EXPECT_EQ(dialogs->requests().back().title, "The folder the notes live in");
    EXPECT_EQ(dialogs->requests().back().folder, homes.root);
    wait_for_state_writes();
}

}  // namespace
}  // namespace tavrik
