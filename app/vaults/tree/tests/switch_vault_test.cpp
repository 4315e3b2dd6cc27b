// Switching vaults never loses an unsaved edit without the user's say.
#include "app/process/vault/switch_vault.h"

#include <gtest/gtest.h>

#include "app/notes/dialogs/answer_dialog.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "core/vault/state_writer.h"
#include "core/vault/tests/test_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

struct SwitchFixture {
    testing_app::TempHomes homes;
    std::shared_ptr<testing::KnobFs> fs = std::make_shared<testing::KnobFs>("/v");
    App app;
    stdfs::path target;

    SwitchFixture() {
        app.persists = false;
        app.recycle_bin = std::make_shared<RecordingRecycleBin>();
        app.vault_path = "/v";
        app.fs = fs;
        EXPECT_TRUE(fs->write("Draft.md", "first\n"));
        open_document(app, "/v/Draft.md", true, {}, 0.0);
        EXPECT_EQ(app.notes.size(), 1u);
        app.notes[0].editor.doc.insert_text("edited ");
        target = homes.root / "Other";
        stdfs::create_directories(target);
        testing_app::write_file(target / "There.md", "there\n");
    }
    ~SwitchFixture() { wait_for_state_writes(); }
    void fail_writes() { fs->fail_every("write", FsErrorKind::other, "the disk is full"); }
    void allow_writes() { fs->fail = nullptr; }
    std::string saved() { return fs->mem().read("Draft.md").value(); }
};

TEST(SwitchVault, NothingUnsavedOpensTheTargetAtOnce) {
    SwitchFixture f;
    switch_vault(f.app, f.target, 1.0);
    EXPECT_EQ(f.saved(), "edited first\n");
    EXPECT_EQ(f.app.vault_path, f.target);
    EXPECT_FALSE(f.app.pending_dialog);
}

TEST(SwitchVault, AFailedSaveAsksAndOnlySwitchAnywayLosesTheEdit) {
    SwitchFixture f;
    f.fail_writes();
    f.app.pending_dialog = dialog_kind::CouldntSaveBeforeQuit{{"older"}};  // replaced
    switch_vault(f.app, f.target, 1.0);
    EXPECT_EQ(f.app.vault_path, stdfs::path("/v"));
    ASSERT_TRUE(f.app.pending_dialog);
    auto* asked = std::get_if<dialog_kind::CouldntSaveBeforeSwitch>(&*f.app.pending_dialog);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->target, f.target);
    ASSERT_EQ(asked->errors.size(), 1u);
    EXPECT_NE(asked->errors[0].find("\u201cDraft.md\u201d: "), std::string::npos) << asked->errors[0];
    EXPECT_NE(asked->errors[0].find("the disk is full"), std::string::npos) << asked->errors[0];
    EXPECT_TRUE(f.app.notes[0].unsaved());

    // "Try again" saves again: still failing, still asking, still here.
    answer_dialog(f.app, 0, nullptr, 2.0);
    EXPECT_EQ(f.app.vault_path, stdfs::path("/v"));
    ASSERT_TRUE(f.app.pending_dialog);
    EXPECT_TRUE(std::holds_alternative<dialog_kind::CouldntSaveBeforeSwitch>(*f.app.pending_dialog));
    EXPECT_EQ(f.saved(), "first\n");

    // "Cancel" keeps the vault and the edit.
    answer_dialog(f.app, 2, nullptr, 3.0);
    EXPECT_FALSE(f.app.pending_dialog);
    EXPECT_EQ(f.app.vault_path, stdfs::path("/v"));
    ASSERT_EQ(f.app.notes.size(), 1u);
    EXPECT_TRUE(f.app.notes[0].unsaved());

    // "Switch anyway" opens the target without another save: the edit is given up.
    switch_vault(f.app, f.target, 4.0);
    answer_dialog(f.app, 1, nullptr, 5.0);
    EXPECT_FALSE(f.app.pending_dialog);
    EXPECT_EQ(f.app.vault_path, f.target);
    f.allow_writes();
    EXPECT_EQ(f.saved(), "first\n");
}

TEST(SwitchVault, TryAgainSwitchesOnceTheSaveWorks) {
    SwitchFixture f;
    f.fail_writes();
    switch_vault(f.app, f.target, 1.0);
    ASSERT_TRUE(f.app.pending_dialog);
    f.allow_writes();
    answer_dialog(f.app, 0, nullptr, 2.0);
    EXPECT_FALSE(f.app.pending_dialog);
    EXPECT_EQ(f.saved(), "edited first\n");
    EXPECT_EQ(f.app.vault_path, f.target);
}

}  // namespace
}  // namespace tavrik
