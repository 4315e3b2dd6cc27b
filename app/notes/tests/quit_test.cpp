// Quitting after saving everything: a note that can't be written stops the quit and the dialog
// lists it; the failures read as the dialogs show them.
#include "app/process/vault/tests/hooked_fs.h"
#include "app/notes/quit.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/tests/cheap_kdf.h"
#include "fs/sealed_fs.h"

namespace tavrik {
namespace {

using testing_app::TempVault;

TEST(Quit, AFailedSaveStopsTheQuitAndListsTheNote) {
    TempVault v("tavrik-quit");
    v.note("Plan.md", "plan\n");
    open_document(v.app, v.root / "Plan.md", true, {}, 0);
    v.app.notes.at(0).editor.doc.insert_text("more ");
    // The disk refuses the note's writes.
    auto refusing = std::make_shared<testing_app::HookedFs>(v.root);
    refusing->refused_write = "Plan.md";
    v.app.fs = refusing;

    WindowFrame frame;
    EXPECT_FALSE(quit_after_clean_save(v.app, frame));
    EXPECT_FALSE(v.app.closing_confirmed);
    EXPECT_FALSE(frame.requested(WindowRequest::Kind::Close));
    ASSERT_TRUE(v.app.pending_dialog);
    const auto* dialog = std::get_if<dialog_kind::CouldntSaveBeforeQuit>(&*v.app.pending_dialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->errors.size(), 1u);
    EXPECT_EQ(dialog->errors[0], "\u201cPlan.md\u201d: permission denied");
    EXPECT_TRUE(v.app.notes.at(0).unsaved());

    // Once the note can be written the quit goes through.
    refusing->refused_write.reset();
    v.app.pending_dialog.reset();
    EXPECT_TRUE(quit_after_clean_save(v.app, frame));
    EXPECT_TRUE(frame.requested(WindowRequest::Kind::Close));
    EXPECT_EQ(testing_app::read_file(v.root / "Plan.md"), "more plan\n");
}

// An encrypted vault whose seal wrote no file would lose its edits: the quit stops and the
// dialog names the vault's file; once the file can be written the quit goes through.
TEST(Quit, AnUnsealedEncryptedVaultStopsTheQuit) {
    TempVault v("tavrik-quit");
    const std::filesystem::path file = v.root / "Work.tvault";
    auto vault = create_vault_file(file, "pw", testing_app::kCheapKdf);
    ASSERT_TRUE(vault) << vault.error();
    v.app.vault_path = file;
    v.app.fs = std::make_shared<SealedFs>(*vault);
    ASSERT_TRUE(v.app.fs->write("Plan.md", "plan\n"));
    // A folder where the vault file should be: the seal can't land.
    std::filesystem::remove(file);
    testing_app::write_file(file / "inside.md", "x");

    WindowFrame frame;
    EXPECT_FALSE(quit_after_clean_save(v.app, frame));
    EXPECT_FALSE(frame.requested(WindowRequest::Kind::Close));
    ASSERT_TRUE(v.app.pending_dialog);
    const auto* dialog = std::get_if<dialog_kind::CouldntSaveBeforeQuit>(&*v.app.pending_dialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->errors.size(), 1u);
    EXPECT_TRUE(dialog->errors[0].starts_with("\u201cWork.tvault\u201d: the vault couldn't be written: "))
        << dialog->errors[0];

    std::filesystem::remove_all(file);
    v.app.pending_dialog.reset();
    EXPECT_TRUE(quit_after_clean_save(v.app, frame));
    EXPECT_TRUE(frame.requested(WindowRequest::Kind::Close));
    EXPECT_TRUE(read_disk_head(file));
}

TEST(Quit, FailureTextsNameTheFile) {
    // The file's whole path in front of its error is not said again; another path stays.
    const std::vector<SaveFailure> failures{{"/v/Projects/Plan.md", "disk full"},
                                            {"/", "no room"},
                                            {std::filesystem::path("/v/bad\xff.md"), "gone"},
                                            {"/v/A.md", "\u201c/v/A.md\u201d: permission denied"},
                                            {"/v/B.md", "\u201c/v/B.md\u201d is larger than 8 MB"},
                                            {"/v/C.md", "\u201c/v\u201d: read-only file system"},
                                            {"/v/S.tvault", "the vault couldn't be written: \u201c/v/S.tvault\u201d: is a directory"}};
    EXPECT_EQ(failure_texts(failures),
              (std::vector<std::string>{"\u201cPlan.md\u201d: disk full", "\u201c/\u201d: no room",
                                        "\u201cbad\uFFFD.md\u201d: gone", "\u201cA.md\u201d: permission denied",
                                        "\u201cB.md\u201d: is larger than 8 MB",
                                        "\u201cC.md\u201d: \u201c/v\u201d: read-only file system",
                                        "\u201cS.tvault\u201d: the vault couldn't be written: is a directory"}));
}

}  // namespace
}  // namespace tavrik
