// The pickers that choose a vault.
#include "app/commands/vault_choice/vault_pickers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/process/file_dialogs.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"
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

    pick_new_vault_location(app, true, [](App&, std::optional<std::filesystem::path>, double) {}, 0);
    const FileDialogRequest file = dialogs->requests().back();
    EXPECT_EQ(file.title, "Where the vault goes");
    EXPECT_EQ(file.file_name, "Vault.tvault");
    EXPECT_EQ(file.filter, (FileFilter{"Encrypted vault", {"tvault"}}));
    EXPECT_EQ(file.folder, chosen);

    // With an encrypted vault open, pickers start in the folder that holds its file.
    testing_app::write_file(homes.root / "Sealed.tvault", "x");
    app.vault_path = homes.root / "Sealed.tvault";
    pick_new_vault_location(app, false, [](App&, std::optional<std::filesystem::path>, double) {}, 0);
    EXPECT_EQ(dialogs->requests().back().title, "The folder the notes live in");
    EXPECT_EQ(dialogs->requests().back().folder, homes.root);
    wait_for_state_writes();
}

// A desktop where no file dialog can be shown.
class NoDialogs final : public Dialogs {
public:
    bool can_show() override { return false; }
    std::optional<stdfs::path> save_file(const FileDialogRequest&) override { return std::nullopt; }
    std::vector<stdfs::path> open_files(const FileDialogRequest&) override { return {}; }
    std::optional<stdfs::path> pick_folder(const FileDialogRequest&) override { return std::nullopt; }
};

TEST(VaultPickers, WithoutASystemDialogTheAppsOwnPickerAsksAndItsAnswerIsOpened) {
    testing_app::TempHomes homes;
    App app;
    app.persists = false;
    app.dialogs = std::make_shared<NoDialogs>();
    app.recycle_bin = std::make_shared<RecordingRecycleBin>();
    const stdfs::path chosen = homes.root / "Chosen";
    stdfs::create_directories(chosen);

    open_folder_dialog(app, 0);
    ASSERT_TRUE(app.own_picker);
    EXPECT_EQ(app.own_picker->state.mode, PickerMode::Folder);
    EXPECT_EQ(app.own_picker->state.title, "Open a folder of notes");
    EXPECT_FALSE(app.vault_path);  // nothing yet: the user is choosing

    // A second ask while the picker is open is answered as cancelled; the first stays.
    bool second_cancelled = false;
    choose_paths(app, DialogKind::Open, FileDialogRequest{"Another", "", std::nullopt, std::nullopt, false},
                 [&](App&, std::vector<stdfs::path> picked, double) { second_cancelled = picked.empty(); }, 0);
    EXPECT_TRUE(second_cancelled);
    ASSERT_EQ(app.own_picker->state.title, "Open a folder of notes");

    DialogThen then = std::move(app.own_picker->then);
    app.own_picker.reset();
    then(app, {chosen}, 0);
    EXPECT_EQ(app.vault_path, chosen);
    wait_for_state_writes();
}

TEST(FileDialogs, NoChooserCanBeShownWithoutABusOrAProgram) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string kept_bus = bus ? bus : "";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string kept_runtime = runtime ? runtime : "";
    ::setenv("PATH", "/nonexistent-bin", 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("XDG_RUNTIME_DIR");
    std::shared_ptr<Dialogs> dialogs = system_dialogs();
    EXPECT_FALSE(dialogs->can_show());
    EXPECT_TRUE(dialogs->open_files(FileDialogRequest{"t", "", std::nullopt, std::nullopt, false}).empty());
    ::setenv("PATH", path.c_str(), 1);
    if (bus) ::setenv("DBUS_SESSION_BUS_ADDRESS", kept_bus.c_str(), 1);
    if (runtime) ::setenv("XDG_RUNTIME_DIR", kept_runtime.c_str(), 1);
}

}  // namespace
}  // namespace tavrik
