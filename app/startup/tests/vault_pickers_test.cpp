// The pickers that choose a vault, and the picker's command line.
#include "app/startup/vault_pickers.h"

#include <gtest/gtest.h>

#include "app/record/app.h"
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

    dialogs->answers = {std::nullopt, chosen};
    open_folder_dialog(app, 0);  // cancelled: nothing happens
    EXPECT_FALSE(app.vault_path);
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].title, "Open a folder of notes");
    EXPECT_TRUE(dialogs->requests[0].folder);
    EXPECT_FALSE(dialogs->requests[0].start);
    open_folder_dialog(app, 0);
    EXPECT_EQ(app.vault_path, chosen);

    (void)pick_new_vault_location(app, true, 0);
    const PickerRequest& file = dialogs->requests.back();
    EXPECT_EQ(file.title, "Where the vault goes");
    EXPECT_TRUE(file.save);
    EXPECT_EQ(file.suggested_name, "Vault.tvault");
    EXPECT_EQ(file.filter_extensions, std::vector<std::string>{"tvault"});
    EXPECT_EQ(file.start, chosen);

    // With an encrypted vault open, pickers start in the folder that holds its file.
    testing_app::write_file(homes.root / "Sealed.tvault", "x");
    app.vault_path = homes.root / "Sealed.tvault";
    (void)pick_new_vault_location(app, false, 0);
    EXPECT_EQ(dialogs->requests.back().title, "The folder the notes live in");
    EXPECT_EQ(dialogs->requests.back().start, homes.root);
    wait_for_state_writes();
}

TEST(VaultPickers, ZenityGetsAnArgumentList) {
    PickerRequest request;
    request.title = "Where; the $vault `goes`";
    request.save = true;
    request.start = "/home/me/My Notes";
    request.suggested_name = "Vault.tvault";
    request.filter_name = "Encrypted vault";
    request.filter_extensions = {"tvault"};
    EXPECT_EQ(zenity_arguments(request),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=Where; the $vault `goes`", "--save",
                                        "--confirm-overwrite", "--filename=/home/me/My Notes/Vault.tvault",
                                        "--file-filter=Encrypted vault | *.tvault"}));
}

}  // namespace
}  // namespace tavrik
