// Daily, weekly and monthly notes: their paths, templates, and stepping between daily notes.
#include "app/notes/note_ops/periodic_notes.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/template_jobs.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;

std::filesystem::path current(const App& app) { return app.notes.at(*app.current_note).path; }

TEST(PeriodicNotes, PathsFromTheSettings) {
    OpsVault v(Files{{"Daily/2026-03-14.md", "old\n"}});
    open_daily_note(v.app, {2026, 3, 15}, 0);
    EXPECT_TRUE(v.has("Daily/2026-03-15.md"));
    EXPECT_EQ(current(v.app), v.root / "Daily/2026-03-15.md");
    // An existing note opens as it is.
    open_daily_note(v.app, {2026, 3, 14}, 0);
    EXPECT_EQ(v.text("Daily/2026-03-14.md"), "old\n");
    EXPECT_EQ(current(v.app), v.root / "Daily/2026-03-14.md");

    v.app.settings.daily_format = "YYYY/MM/YYYY-MM-DD";
    open_daily_note(v.app, {2026, 3, 15}, 0);
    EXPECT_TRUE(v.has("Daily/2026/03/2026-03-15.md"));

    v.app.settings.daily_format = "YYYY-MM-DD HH:mm";
    open_daily_note(v.app, {2026, 3, 16}, 0);
    EXPECT_EQ(v.app.status.text, "The daily note format doesn't make a file name; see Settings → Daily notes");
}

TEST(PeriodicNotes, TemplatesAndWeeks) {
    OpsVault v(Files{{"Templates/Day.md", "Day of {{date:YYYY-MM-DD}}\n"}});
    v.app.settings.daily_template = "Templates/Day";
    open_daily_note(v.app, {2026, 3, 15}, 0);
    EXPECT_NE(v.text("Daily/2026-03-15.md").find("Day of 2026-03-15"), std::string::npos) << v.text("Daily/2026-03-15.md");
    EXPECT_FALSE(v.app.notes.at(*v.app.current_note).name_from_title);

    v.app.settings.daily_template = "Templates/Missing";
    open_daily_note(v.app, {2026, 3, 16}, 0);
    EXPECT_EQ(v.app.status.text, "Couldn't read the daily note template: it isn't in the vault");
    EXPECT_TRUE(v.has("Daily/2026-03-16.md"));

    EXPECT_EQ(monday_of({2026, 3, 15}), (CivilDate{2026, 3, 9}));  // a Sunday
    EXPECT_EQ(monday_of({2026, 3, 9}), (CivilDate{2026, 3, 9}));
    EXPECT_EQ(monday_of({2026, 1, 1}), (CivilDate{2025, 12, 29}));
    EXPECT_EQ(first_of_month({2026, 3, 15}), (CivilDate{2026, 3, 1}));
}

// Today's note asks a question; while the dialog is open another program writes the note.
TEST(PeriodicNotes, ANoteMadeWhileTheQuestionsAreAnsweredOpensAsItIs) {
    struct Case {
        const char* appeared;  // the file written meanwhile, none for no race
        const char* opened;
        const char* status;
    };
    const Case cases[] = {
        {nullptr, "Daily/2027-01-01.md", ""},
        {"Daily/2027-01-01.md", "Daily/2027-01-01.md", "The daily note was made meanwhile: it's opened as it is"},
        // The file systems the product targets ignore case: the same note.
        {"Daily/2027-01-01.MD", "Daily/2027-01-01.MD", "The daily note was made meanwhile: it's opened as it is"},
    };
    for (const Case& c : cases) {
        OpsVault v(Files{{"Templates/Ask.md", "Mood: <% tp.system.prompt(\"How do you feel?\", \"fine\") %>\n"}});
        v.app.settings.daily_template = "Templates/Ask";
        open_daily_note(v.app, {2027, 1, 1}, 0);
        ASSERT_TRUE(v.app.pending_dialog) << c.opened;
        if (c.appeared) v.note(c.appeared, "Keep me.\n");
        std::get<dialog_kind::TemplateAsk>(*v.app.pending_dialog).answers[0] = "great";
        answer_template_ask(v.app, true, 0);

        EXPECT_EQ(current(v.app), v.root / c.opened) << c.opened;
        EXPECT_EQ(v.app.status.text.value_or(""), c.status) << c.opened;
        EXPECT_FALSE(v.has("Daily/2027-01-01 2.md")) << c.opened;
        const std::string text = v.text(c.opened);
        if (c.appeared)
            EXPECT_EQ(text, "Keep me.\n");
        else
            EXPECT_NE(text.find("Mood: great"), std::string::npos) << text;
    }
}

TEST(PeriodicNotes, OrdinaryNewNotesStillStepToAFreeName) {
    OpsVault v(Files{{"Templates/Ask.md", "Who: <% tp.system.prompt(\"Name\", \"Ann\") %>\n"}});
    start_template(v.app, v.root / "Templates/Ask.md", template_target::NewNote{v.root / "A.md", true}, std::nullopt, 0);
    ASSERT_TRUE(v.app.pending_dialog);
    v.note("A.md", "theirs\n");
    answer_template_ask(v.app, true, 0);
    EXPECT_EQ(v.text("A.md"), "theirs\n");
    EXPECT_NE(v.text("A 2.md").find("Who: Ann"), std::string::npos);
    EXPECT_EQ(current(v.app), v.root / "A 2.md");
}

TEST(PeriodicNotes, SteppingBetweenDailyNotes) {
    OpsVault v(Files{{"Daily/2020-01-01.md", ""}, {"Daily/2020-01-05.md", ""}, {"Daily/2020-02-01.md", ""},
                     {"Daily/not a date.md", ""}, {"Other.md", ""}});
    open_document(v.app, v.root / "Daily/2020-01-05.md", true, {}, 0);
    step_daily_note(v.app, true, 0);
    EXPECT_EQ(current(v.app), v.root / "Daily/2020-01-01.md");
    step_daily_note(v.app, true, 0);
    EXPECT_EQ(v.app.status.text, "No earlier daily note");
    EXPECT_EQ(current(v.app), v.root / "Daily/2020-01-01.md");
    step_daily_note(v.app, false, 0);
    EXPECT_EQ(current(v.app), v.root / "Daily/2020-01-05.md");
    step_daily_note(v.app, false, 0);
    EXPECT_EQ(current(v.app), v.root / "Daily/2020-02-01.md");
    // From a note that is no daily note: the latest before today.
    open_document(v.app, v.root / "Other.md", true, {}, 0);
    step_daily_note(v.app, true, 0);
    EXPECT_EQ(current(v.app), v.root / "Daily/2020-02-01.md");
    open_document(v.app, v.root / "Other.md", true, {}, 0);
    step_daily_note(v.app, false, 0);
    EXPECT_EQ(v.app.status.text, "No later daily note");
}

}  // namespace
}  // namespace tavrik
