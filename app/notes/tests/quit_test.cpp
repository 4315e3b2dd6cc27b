// Quitting after saving everything: a note that can't be written stops the quit and the dialog
// lists it; the failures read as the dialogs show them.
#include "app/notes/quit.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

using testing_app::TempVault;

TEST(Quit, AFailedSaveStopsTheQuitAndListsTheNote) {
    TempVault v("tavrik-quit");
    v.note("Plan.md", "plan\n");
    open_document(v.app, v.root / "Plan.md", true, {}, 0);
    v.app.notes.at(0).editor.doc.insert_text("more ");
    // The note's place is taken by a folder, so its write can't land.
    std::filesystem::remove(v.root / "Plan.md");
    testing_app::write_file(v.root / "Plan.md" / "inside.md", "x");

    WindowFrame frame;
    EXPECT_FALSE(quit_after_clean_save(v.app, frame));
    EXPECT_FALSE(v.app.closing_confirmed);
    EXPECT_FALSE(frame.requested(WindowRequest::Kind::Close));
    ASSERT_TRUE(v.app.pending_dialog);
    const auto* dialog = std::get_if<dialog_kind::CouldntSaveBeforeQuit>(&*v.app.pending_dialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->errors.size(), 1u);
    EXPECT_TRUE(dialog->errors[0].starts_with("\u201cPlan.md\u201d: ")) << dialog->errors[0];
    EXPECT_TRUE(v.app.notes.at(0).unsaved());

    // Once the note can be written the quit goes through.
    std::filesystem::remove_all(v.root / "Plan.md");
    v.app.pending_dialog.reset();
    EXPECT_TRUE(quit_after_clean_save(v.app, frame));
    EXPECT_TRUE(frame.requested(WindowRequest::Kind::Close));
    EXPECT_EQ(testing_app::read_file(v.root / "Plan.md"), "more plan\n");
}

TEST(Quit, FailureTextsNameTheFile) {
    const std::vector<SaveFailure> failures{{"/v/Projects/Plan.md", "disk full"},
                                            {"/", "no room"},
                                            {std::filesystem::path("/v/bad\xff.md"), "gone"}};
    EXPECT_EQ(failure_texts(failures),
              (std::vector<std::string>{"\u201cPlan.md\u201d: disk full", "\u201c/\u201d: no room",
                                        "\u201cbad\uFFFD.md\u201d: gone"}));
}

}  // namespace
}  // namespace tavrik
