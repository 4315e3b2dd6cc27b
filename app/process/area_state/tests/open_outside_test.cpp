// Files of the vault that tavrik doesn't open itself go to the desktop; programs only after
// the "Run this file?" question.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/notes/dialogs/answer_dialog.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/desktop/shell.h"

namespace tavrik {
namespace {

struct Fixture : testing_app::TempVault {
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    Fixture() : TempVault("tavrik-outside") { app.shell = shell; }
};

TEST(OpenOutside, ProgramFilesAskFirstAndRunOnlyOnYes) {
    Fixture f;
    const auto script = f.note("tools/run.sh", "#!/bin/sh\necho hi\n");
    const auto bare = f.note("tools/tool", "#!/bin/sh\n");
    ::chmod(bare.c_str(), 0755);
    const auto shortcut = f.note("tools/Game.LNK", "x");
    for (const auto& path : {script, bare, shortcut}) {
        SCOPED_TRACE(path.string());
        open_vault_file(f.app, path, 0);
        ASSERT_TRUE(f.app.pending_dialog);
        const auto* asked = std::get_if<dialog_kind::OpenOutside>(&*f.app.pending_dialog);
        ASSERT_TRUE(asked);
        EXPECT_TRUE(asked->program);
        EXPECT_EQ(asked->text, path.string());
        answer_dialog(f.app, 1, nullptr, 0);  // "Cancel"
    }
    EXPECT_TRUE(f.shell->calls().empty());

    open_vault_file(f.app, script, 0);
    answer_dialog(f.app, 0, nullptr, 0);  // "Open"
    EXPECT_EQ(f.shell->calls(), (std::vector<RecordingShell::Call>{{"file", script.string(), true}}));
}

TEST(OpenOutside, OtherFilesOpenWithTheirProgramAndFailuresAreSaid) {
    Fixture f;
    const auto pdf = f.note("paper.pdf", "%PDF-1.4");
    open_vault_file(f.app, pdf, 0);
    EXPECT_FALSE(f.app.pending_dialog);
    EXPECT_EQ(f.shell->calls(), (std::vector<RecordingShell::Call>{{"file", pdf.string(), false}}));

    f.shell->fail = "no program for it";
    open_vault_file(f.app, pdf, 0);
    EXPECT_EQ(f.app.status.text, "Couldn't open “paper.pdf”: no program for it");
}

}  // namespace
}  // namespace tavrik
