// The autosave stage: when a note is due, what a read-only note keeps, how often a change is
// heard, and how a failing save is retried and reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/frame/stages/autosave_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/process/vault/switch_vault.h"
#include "app/tests/app_fixture.h"
#include "core/vault/vault_index.h"

namespace tavrik {
namespace {

struct Autosave : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        build();
        ASSERT_TRUE(app->current_note);
        app->settings.autosave_delay = 3.0f;
        (void)run_autosave_stage(*app, 0.0);  // the stage sees the note at its saved point
    }
    OpenNote& note() { return app->notes[*app->current_note]; }
    void type(std::string_view text) {
        Document& doc = note().editor.doc;
        const CharIdx end = doc.len_chars();
        ASSERT_TRUE(doc.replace_range(end, end, text));
        doc.seal_newest_step();  // each call its own undo step
    }
    // Written, or queued for the background writer.
    bool save_started() { return !note().unsaved() || app->writes_in_flight.count(note().path) > 0; }
};

TEST_F(Autosave, ANoteIsSavedTheDelayAfterTheFrameThatSawItsLastEdit) {
    type("a");
    EXPECT_EQ(run_autosave_stage(*app, 10.0), 3.0);
    EXPECT_FALSE(save_started());
    type("b");
    std::optional<double> wait = run_autosave_stage(*app, 12.0);  // a new edit moves the save
    EXPECT_EQ(wait, 3.0);
    wait = run_autosave_stage(*app, 14.9);
    ASSERT_TRUE(wait);
    EXPECT_NEAR(*wait, 0.1, 1e-9);
    EXPECT_FALSE(save_started());
    (void)run_autosave_stage(*app, 15.0);
    EXPECT_TRUE(save_started());
}

// A busy frame puts a due save off to the very next frame, once: the next frame saves however
// busy it is, and a frame that isn't busy saves at once.
TEST_F(Autosave, ABusyFramePutsADueSaveOffToTheNextFrameOnce) {
    type("a");
    (void)run_autosave_stage(*app, 10.0);
    EXPECT_EQ(run_autosave_stage(*app, 13.0, true), 0.0);
    EXPECT_FALSE(save_started());
    (void)run_autosave_stage(*app, 13.016, true);
    EXPECT_TRUE(save_started());
    app->writes_in_flight.clear();
    note().saved_version = note().edit_version();
    type("b");
    (void)run_autosave_stage(*app, 20.0);
    (void)run_autosave_stage(*app, 23.0, false);
    EXPECT_TRUE(save_started());
}

// Typing with no pause as long as the delay: the save still starts early enough after the first
// unsaved edit that it can end within the longest wait, and the next edits wait from their own
// first one.
TEST_F(Autosave, TypingWithoutAPauseSavesAtTheLongestWait) {
    double t = 10.0;
    type("a");
    (void)run_autosave_stage(*app, t);
    static_assert(kPeriodicSaveStart + kSaveAllowance <= kLongestAutosaveWait && kSaveAllowance >= 1.0);
    while (t < 10.0 + kPeriodicSaveStart - 0.5) {
        t += 0.5;
        type("b");
        std::optional<double> wait = run_autosave_stage(*app, t);
        ASSERT_FALSE(save_started()) << t;
        ASSERT_TRUE(wait);
        EXPECT_LE(*wait, 10.0 + kPeriodicSaveStart - t + 1e-9);
    }
    type("c");
    (void)run_autosave_stage(*app, 10.0 + kPeriodicSaveStart);
    EXPECT_TRUE(save_started());
    app->writes_in_flight.clear();
    note().saved_version = note().edit_version();
    type("d");
    std::optional<double> wait = run_autosave_stage(*app, 20.5);
    ASSERT_TRUE(wait);
    EXPECT_EQ(*wait, 3.0);
}

TEST_F(Autosave, AReadOnlyNoteGoesBackToItsSavedTextNotFurther) {
    type(" one");
    type(" two");
    note().saved_version = note().edit_version();  // saved here
    (void)run_autosave_stage(*app, 1.0);
    const std::string saved = note().editor.doc.rope().to_string();
    type(" three");
    type(" four");
    note().read_only = true;
    (void)run_autosave_stage(*app, 2.0);
    EXPECT_EQ(note().editor.doc.rope().to_string(), saved);
    EXPECT_FALSE(note().unsaved());
    EXPECT_TRUE(note().editor.doc.redo_stack().empty());
    // The edits made while read-only raised no change.
    EXPECT_EQ(app->changed_event_times.at(note().path), 1.0);
}

TEST_F(Autosave, ChangesAreHeardAtMostEveryQuarterSecond) {
    const std::filesystem::path path = note().path;
    type("a");
    (void)run_autosave_stage(*app, 1.0);
    EXPECT_EQ(app->changed_event_times.at(path), 1.0);
    type("b");
    (void)run_autosave_stage(*app, 1.1);
    EXPECT_EQ(app->changed_event_times.at(path), 1.0);
    type("c");
    (void)run_autosave_stage(*app, 1.3);
    EXPECT_EQ(app->changed_event_times.at(path), 1.3);
}

TEST_F(Autosave, LooksFollowTheUnsavedText) {
    type("\n");
    Document& doc = note().editor.doc;
    ASSERT_TRUE(doc.replace_range(CharIdx(0), CharIdx(0), "---\ntitle: Renamed\ncolor: red\n---\n"));
    (void)run_autosave_stage(*app, 1.0);
    EXPECT_EQ(note().title_property, "Renamed");
    EXPECT_TRUE(note().color);
}

TEST_F(Autosave, TheFrontMattersTagsStayWithTheNoteAfterAnEdit) {
    Document& doc = note().editor.doc;
    ASSERT_TRUE(doc.replace_range(CharIdx(0), CharIdx(0), "---\ntags: [plans]\n---\n"));
    type(" #later");
    (void)run_autosave_stage(*app, 1.0);
    const std::vector<std::string>& tags = note_tags(app->index, note().path);
    EXPECT_NE(std::find(tags.begin(), tags.end(), "plans"), tags.end()) << "as a scan of the vault reads them";
    EXPECT_NE(std::find(tags.begin(), tags.end(), "later"), tags.end());
    EXPECT_NE(std::find(app->tags.begin(), app->tags.end(), "plans"), app->tags.end());
}

// Tags typed and taken out again: the application's names follow, as a whole read of the index
// gives them.
TEST_F(Autosave, TheTagNamesFollowTheTypedTags) {
    Document& doc = note().editor.doc;
    const struct {
        const char* text;
        const char* what;
    } edits[] = {
        {" #Later #fresh", "two new tags"},
        {" #later", "another spelling of one"},
        {" #work #start", "tags the vault's notes hold already"},
        {"", "all of them gone"},
    };
    const CharIdx end = doc.len_chars();
    double now = 1.0;
    for (const auto& edit : edits) {
        ASSERT_TRUE(doc.replace_range(end, doc.len_chars(), edit.text));
        doc.seal_newest_step();
        (void)run_autosave_stage(*app, now += 0.5);
        EXPECT_EQ(app->tags, tag_names_of(app->index)) << edit.what;
    }
    EXPECT_EQ(std::count(app->tags.begin(), app->tags.end(), "fresh"), 0);
    EXPECT_EQ(std::count(app->tags.begin(), app->tags.end(), "start"), 1);
}

TEST_F(Autosave, AFailingSaveWaitsADelayAndIsReportedOnce) {
    // Outside the vault, under a file: written directly, and never possible.
    testing_app::write_file(homes.root / "a file", "not a folder");
    note().path = homes.root / "a file" / "gone.md";
    app->writers.reset();  // written on the spot, so the failure comes back at once
    type("x");
    (void)run_autosave_stage(*app, 10.0);
    (void)run_autosave_stage(*app, 13.0);
    ASSERT_TRUE(app->status.text);
    EXPECT_EQ(app->status.set_at, 13.0);
    EXPECT_TRUE(note().unsaved());
    // The next frames wait instead of trying again every frame.
    std::optional<double> wait = run_autosave_stage(*app, 13.5);
    ASSERT_TRUE(wait);
    EXPECT_GT(*wait, 0.0);
    EXPECT_LE(*wait, 3.0);
    EXPECT_EQ(regions_state(*app).saved_marks[note().tab_id].retry_at, 16.0);
    // Later tries fail the same way, and that failure is not shown again.
    app->status = StatusLine{};
    for (double t : {20.0, 24.0, 28.0}) (void)run_autosave_stage(*app, t);
    EXPECT_FALSE(app->status.text) << *app->status.text;
    EXPECT_GT(regions_state(*app).saved_marks[note().tab_id].retry_at, 16.0) << "no later try was made";
}

}  // namespace
}  // namespace tavrik
