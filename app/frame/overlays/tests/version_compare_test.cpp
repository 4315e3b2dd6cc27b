#include "app/frame/overlays/version_compare.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/reload_changed.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/tests/fake_remote_vault.h"
#include "app/vaults/remote/remote_vaults.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"
#include "ui/shell/panels/versions_panel.h"
#include "ui/views/property_types/property_spec.h"

namespace tavrik {
namespace {

struct CompareVault : testing_app::TempVault {
    std::filesystem::path note_path;
    std::vector<VersionEntry> versions;
    std::vector<std::uint8_t> answers;  // the view's answers, one per frame
    std::vector<CompareInputs> seen;
    std::vector<std::vector<DiffLine>> diffs;
    std::shared_ptr<MemoryClipboard> clip = std::make_shared<MemoryClipboard>();

    CompareVault() : TempVault("tavrik-compare") {
        note_path = note("Plan.md", "one\ntwo\nthree\nnow\n");
        const HistoryStore store = HistoryStore::open(app.fs, app.device_id);
        const char* texts[] = {"one\n", "one\ntwo\n", "one\ntwo\nthree\n"};
        for (std::uint64_t i = 0; i < 3; ++i) EXPECT_TRUE(store.save_version("Plan.md", texts[i], 1000 * (i + 1), true));
        versions = store.list_versions("Plan.md");
        app.clipboard = clip;
    }
    VersionCompare request_for(std::size_t i) {
        VersionCompare r;
        r.note = note_path;
        r.time = versions.at(i).time;
        r.object = versions.at(i).object;
        return r;
    }
    CompareWindow window() {
        return [this](VersionCompare&, const CompareInputs& inputs) -> std::uint8_t {
            seen.push_back(inputs);
            diffs.push_back(*inputs.diff);
            const std::uint8_t code = answers.empty() ? 255 : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return code;
        };
    }
    std::optional<VersionCompare> frame(VersionCompare r) { return version_compare_frame(app, std::move(r), window(), 5000, 1.0); }
};

// An open note whose saves stamp `updated:` with the timestamp format's text, so each save's
// stamp is told apart; typing goes at its end.
struct StampedNote : testing_app::TempVault {
    std::filesystem::path path;
    Document* doc = nullptr;

    StampedNote(const char* name, const char* text) : TempVault("tavrik-restore") {
        app.settings.suggested_properties = parse_property_specs(kDefaultPropertySpecs);
        app.settings.timestamp_format = "first";
        path = note(name, text);
        open_document(app, path, true, {}, 0);
        doc = &app.notes[0].editor.doc;
    }
    void type_at_end(const char* text) {
        doc->set_selection(Selection::caret(doc->len_chars()));
        doc->insert_text(text);
    }
};

TEST(VersionCompare, StepsBetweenVersionsAndForgetsViewMarks) {
    CompareVault f;
    ASSERT_EQ(f.versions.size(), 3u);
    VersionCompare r = f.request_for(2);
    r.marks = {7};
    f.answers = {255, 3, 255, 4, 255};
    auto kept = f.frame(std::move(r));
    ASSERT_TRUE(kept);
    EXPECT_NE(f.seen[0].title.find(" · version 3 of 3"), std::string::npos) << f.seen[0].title;
    EXPECT_TRUE(f.seen[0].older);
    EXPECT_FALSE(f.seen[0].newer);
    EXPECT_TRUE(f.seen[0].differs);
    EXPECT_EQ(f.diffs[0], (std::vector<DiffLine>{{DiffLineKind::Unchanged, "one"}, {DiffLineKind::Unchanged, "two"},
                                                 {DiffLineKind::Added, "three"}}));
    EXPECT_EQ(kept->marks, std::set<std::uint64_t>{7});

    kept = f.frame(std::move(*kept));  // older
    EXPECT_EQ(kept->time, f.versions[1].time);
    EXPECT_TRUE(kept->marks.empty());
    kept = f.frame(std::move(*kept));
    EXPECT_TRUE(f.seen[2].newer);
    kept = f.frame(std::move(*kept));  // newer
    EXPECT_EQ(kept->time, f.versions[2].time);
    kept = f.frame(std::move(*kept));
    EXPECT_EQ(f.diffs[4], f.diffs[0]);

    f.answers = {255};
    kept = f.frame(f.request_for(0));
    EXPECT_EQ(f.seen.back().title, "The note as it was first kept");
    EXPECT_FALSE(f.seen.back().older);
}

TEST(VersionCompare, ModesCompareWithTheNoteNowOrNothing) {
    CompareVault f;
    VersionCompare r = f.request_for(1);
    r.mode = CompareMode::AgainstNow;
    f.answers = {255};
    auto kept = f.frame(std::move(r));
    EXPECT_EQ(f.diffs[0], (std::vector<DiffLine>{{DiffLineKind::Unchanged, "one"}, {DiffLineKind::Unchanged, "two"},
                                                 {DiffLineKind::Added, "three"}, {DiffLineKind::Added, "now"}}));
    kept->mode = CompareMode::Alone;
    kept = f.frame(std::move(*kept));
    EXPECT_TRUE(f.diffs[1].empty());
}

TEST(VersionCompare, CopyKeepsItOpenAndCloseOrMissingVersionsClose) {
    CompareVault f;
    f.answers = {2};
    auto kept = f.frame(f.request_for(1));
    ASSERT_TRUE(kept);
    EXPECT_EQ(f.clip->text(), "one\ntwo\n");
    EXPECT_EQ(f.app.status.text, "Copied that version");

    f.answers = {0};
    EXPECT_FALSE(f.frame(f.request_for(1)));

    VersionCompare gone = f.request_for(1);
    gone.object = "nothing-like-it";
    EXPECT_FALSE(f.frame(std::move(gone)));
    EXPECT_EQ(f.seen.size(), 2u);  // not drawn

    App no_vault;
    EXPECT_FALSE(version_compare_frame(no_vault, f.request_for(1), f.window(), 5000, 1.0));
}

TEST(VersionCompare, RestoreIsOneUndoStepAndKeepsTheCurrentTextFirst) {
    CompareVault f;
    f.answers = {1};
    EXPECT_FALSE(f.frame(f.request_for(0)));
    const auto i = note_index_of_path(f.app, f.note_path);
    ASSERT_TRUE(i);
    Document& doc = f.app.notes[*i].editor.doc;
    EXPECT_EQ(doc.rope().to_string(), "one\n");
    EXPECT_EQ(f.app.status.text, "Back to the version from " + version_time_label(1000, day_labels(5000)));

    // The text it replaced was kept, though the newest version is only seconds older.
    const HistoryStore store = HistoryStore::open(f.app.fs, f.app.device_id);
    const auto now = store.list_versions("Plan.md");
    ASSERT_EQ(now.size(), 4u);
    TextCache cache;
    EXPECT_EQ(store.read_version_text(now.back(), cache), "one\ntwo\nthree\nnow\n");

    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "one\ntwo\nthree\nnow\n");
}

// The restore names the version as the history list labels it, and which of those sharing the
// label (two kept in one minute) it is.
TEST(VersionCompare, RestoreSaysTheVersionByItsListLabel) {
    constexpr std::uint64_t t = 1699999980;  // the start of a minute
    constexpr std::uint64_t now = t + 600;
    const std::string label = version_time_label(t, day_labels(now));
    const struct {
        const char* name;
        std::vector<std::uint64_t> times;  // oldest first
        std::size_t index;
        std::string said;
    } cases[] = {
        {"alone in its minute", {t - 120, t, t + 120}, 1, "Back to the version from " + label},
        {"the older of two in a minute", {t, t + 30}, 0, "Back to the older of the two versions from " + label},
        {"the newer of two in a minute", {t - 300, t, t + 30}, 2, "Back to the newer of the two versions from " + label},
        {"the oldest of three", {t, t + 5, t + 10}, 0, "Back to the oldest of the 3 versions from " + label},
        {"the middle of three", {t, t + 5, t + 10, t + 400}, 1, "Back to the 2nd newest of the 3 versions from " + label},
        {"the newest of three", {t, t + 5, t + 10}, 2, "Back to the newest of the 3 versions from " + label},
    };
    for (const auto& c : cases) {
        std::vector<VersionEntry> versions;
        for (std::uint64_t time : c.times) versions.push_back(VersionEntry{.time = time});
        EXPECT_EQ(restored_version_status(versions, c.index, now), c.said) << c.name;
    }
}

// A note without front matter gets one from its first save; a restore of its first version
// keeps the note's stamp, a save stamps it again, then Undo: the text before the restore comes
// back with one block, as the last save stamped it, and the next save stamps that one.
TEST(VersionCompare, UndoOfARestoreStampedBySaveBringsBackOneFrontMatter) {
    struct Case {
        const char* name;
        bool typing_saved;    // the second typing saved before the restore
        bool saved_restored;  // the restored text autosaved before the undo
    };
    const Case cases[] = {
        {"unsaved typing, restore autosaved", false, true},
        {"saved typing, restore autosaved", true, true},
        {"unsaved typing, undone at once", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StampedNote v("H.md", "# H\n\nBase text.\n");
        const std::filesystem::path& path = v.path;
        Document& doc = *v.doc;
        const auto type_at_end = [&](const char* text) { v.type_at_end(text); };
        type_at_end("FIRST");
        ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
        type_at_end(" SECOND-UNSAVED");
        if (c.typing_saved) {
            ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
        }
        const std::string before = doc.rope().to_string();
        ASSERT_EQ(before, "---\nupdated: first\n---\n# H\n\nBase text.\nFIRST SECOND-UNSAVED");

        const std::vector<VersionEntry> versions =
            HistoryStore::open(v.app.fs, v.app.device_id).list_versions("H.md");
        ASSERT_FALSE(versions.empty());
        VersionCompare request;
        request.note = path;
        request.time = versions.front().time;
        request.object = versions.front().object;
        const CompareWindow restore_button = [](VersionCompare&,
                                                const CompareInputs&) -> std::uint8_t { return 1; };
        EXPECT_FALSE(version_compare_frame(v.app, request, restore_button, 5000, 1.0));
        ASSERT_EQ(doc.rope().to_string(), "---\nupdated: first\n---\n# H\n\nBase text.\n");

        v.app.settings.timestamp_format = "later";
        if (c.saved_restored) {
            ASSERT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
            ASSERT_EQ(testing_app::read_file(path),
                      "---\nupdated: later\n---\n# H\n\nBase text.\n");
        }
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.rope().to_string(),
                  c.saved_restored ? "---\nupdated: later\n---\n# H\n\nBase text.\nFIRST SECOND-UNSAVED" : before);
        ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
        EXPECT_EQ(testing_app::read_file(path),
                  "---\nupdated: later\n---\n# H\n\nBase text.\nFIRST SECOND-UNSAVED");
    }
}

// A note saved twice, its file then perhaps replaced by another program and read again; a
// restore of the first save's version, stamped by the saves that follow, is still one step
// that one Undo takes back.
TEST(VersionCompare, ARestoreStaysOneUndoStepThroughTheSavesWhateverChangedTheFile) {
    struct Case {
        const char* name;
        const char* outside;  // another program's text, or none
        const char* before;   // the tab's text before the restore, as the last save stamped it
    };
    const Case cases[] = {
        {"no other program", nullptr, "---\nupdated: third\n---\n# A\n\nbody\n ONE TWO"},
        {"another program's text without front matter", "# A\n\nreplaced\n",
         "---\nupdated: third\n---\n# A\n\nreplaced\n"},
        {"another program's text with its own stamp", "---\nupdated: theirs\ntags: x\n---\nreplaced\n",
         "---\nupdated: third\ntags: x\n---\nreplaced\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StampedNote v("A.md", "# A\n\nbody\n");
        const std::filesystem::path& path = v.path;
        Document& doc = *v.doc;
        const auto type_at_end = [&](const char* text) { v.type_at_end(text); };
        type_at_end(" ONE");
        ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
        v.app.settings.timestamp_format = "second";
        type_at_end(" TWO");
        ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
        if (c.outside) {
            const auto written = std::filesystem::last_write_time(path);
            testing_app::write_file(path, c.outside);
            std::filesystem::last_write_time(path, written + std::chrono::seconds(5));
            reload_changed_documents(v.app, true, 10);
            ASSERT_EQ(doc.rope().to_string(), c.outside);
        }
        const HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
        std::optional<VersionEntry> first_save;
        TextCache texts;
        for (const VersionEntry& entry : store.list_versions("A.md"))
            if (store.read_version_text(entry, texts) == "---\nupdated: first\n---\n# A\n\nbody\n ONE") first_save = entry;
        ASSERT_TRUE(first_save);
        VersionCompare request;
        request.note = path;
        request.time = first_save->time;
        request.object = first_save->object;
        const CompareWindow restore_button = [](VersionCompare&, const CompareInputs&) -> std::uint8_t { return 1; };
        EXPECT_FALSE(version_compare_frame(v.app, request, restore_button, 5000, 1.0));

        // The autosave stamps the restored text; the check for outside changes finds its own write.
        v.app.settings.timestamp_format = "third";
        ASSERT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
        reload_changed_documents(v.app, true, 20);
        const std::string restored = "---\nupdated: third\n---\n# A\n\nbody\n ONE";
        EXPECT_EQ(testing_app::read_file(path), restored);
        ASSERT_EQ(doc.rope().to_string(), restored);
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.rope().to_string(), c.before);
        ASSERT_TRUE(doc.redo());
        EXPECT_EQ(doc.rope().to_string(), restored);

        // Typing after the restore and saving again: two Undos still reach the text before it.
        type_at_end(" THREE");
        v.app.settings.timestamp_format = "fourth";
        ASSERT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
        ASSERT_TRUE(doc.undo());
        ASSERT_TRUE(doc.undo());
        std::string before = c.before;
        before.replace(before.find("third"), 5, "fourth");
        EXPECT_EQ(doc.rope().to_string(), before);
    }
}

// A version with properties of its own restored into a note without front matter: the save
// stamps `updated:` into the restored block, and Undo still takes the restore back and then the
// typing before it.
TEST(VersionCompare, AVersionsOwnBlockRestoredAndStampedStaysOneUndoStep) {
    StampedNote v("A.md", "# A\n\nbody\n");
    Document& doc = *v.doc;
    Instant now{};
    doc.set_clock([&now] { return now; });
    const HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
    ASSERT_TRUE(store.save_version("A.md", "---\ntags: x\n---\n# A\n\nold\n", 1000, true));
    const std::vector<VersionEntry> versions = store.list_versions("A.md");
    ASSERT_EQ(versions.size(), 1u);
    v.type_at_end("ONE\n");
    now += std::chrono::seconds(2);

    VersionCompare request;
    request.note = v.path;
    request.time = versions.front().time;
    request.object = versions.front().object;
    const CompareWindow restore_button = [](VersionCompare&, const CompareInputs&) -> std::uint8_t { return 1; };
    EXPECT_FALSE(version_compare_frame(v.app, request, restore_button, 5000, 1.0));
    ASSERT_EQ(doc.rope().to_string(), "---\ntags: x\n---\n# A\n\nold\n");
    ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    const std::string stamped = "---\ntags: x\nupdated: first\n---\n# A\n\nold\n";
    ASSERT_EQ(testing_app::read_file(v.path), stamped);
    v.app.settings.timestamp_format = "second";
    now += std::chrono::seconds(2);
    v.type_at_end("TWO\n");
    ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);

    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "---\ntags: x\nupdated: second\n---\n# A\n\nold\n");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "# A\n\nbody\nONE\n");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "# A\n\nbody\n");
    EXPECT_FALSE(doc.undo());
    ASSERT_TRUE(doc.redo());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.rope().to_string(), "---\ntags: x\nupdated: second\n---\n# A\n\nold\n");
}

// The saves stamp "updated:", which versions are compared without: the newest version is the
// note now, and neither a stamp nor the block around it shows as a change.
TEST(VersionCompare, TheVersionTheNoteStillHoldsIsTheNoteNowThoughSavesStampedIt) {
    testing_app::TempVault v("tavrik-compare-now");
    v.app.settings.suggested_properties = parse_property_specs(kDefaultPropertySpecs);
    const std::filesystem::path path = v.note("Plan.md", "# Plan\n");
    open_document(v.app, path, true, {}, 0);
    Document& doc = v.app.notes[0].editor.doc;
    for (const char* line : {"one\n", "two\n"}) {
        v.app.settings.timestamp_format = line;
        v.app.settings.timestamp_format.pop_back();
        doc.set_selection(Selection::caret(doc.len_chars()));
        doc.insert_text(line);
        ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    }
    ASSERT_EQ(doc.rope().to_string(), "---\nupdated: two\n---\n# Plan\none\ntwo\n");
    const std::vector<VersionEntry> versions = HistoryStore::open(v.app.fs, v.app.device_id).list_versions("Plan.md");
    ASSERT_EQ(versions.size(), 3u);
    const auto request_for = [&](std::size_t i, CompareMode mode) {
        VersionCompare r;
        r.note = path;
        r.time = versions[i].time;
        r.object = versions[i].object;
        r.mode = mode;
        return r;
    };
    std::vector<CompareInputs> seen;
    std::vector<std::vector<DiffLine>> diffs;
    const CompareWindow record = [&](VersionCompare&, const CompareInputs& inputs) -> std::uint8_t {
        seen.push_back(inputs);
        diffs.push_back(*inputs.diff);
        return 255;
    };
    const auto lines = [](const std::vector<DiffLine>& diff) {
        std::vector<std::string> out;
        for (const DiffLine& l : diff)
            out.push_back((l.kind == DiffLineKind::Added ? "+" : l.kind == DiffLineKind::Removed ? "-" : " ") + l.text);
        return out;
    };
    using Lines = std::vector<std::string>;

    struct Case {
        const char* name;
        std::size_t version;
        CompareMode mode;
        bool differs;
        Lines diff;
    };
    const Case cases[] = {
        {"the first save against the text first kept", 1, CompareMode::AgainstBefore, true,
         {" # Plan", "+one"}},
        {"the newest against the one before", 2, CompareMode::AgainstBefore, false,
         {" # Plan", " one", "+two"}},
        {"the newest against now", 2, CompareMode::AgainstNow, false, {" # Plan", " one", " two"}},
        {"the first save against now", 1, CompareMode::AgainstNow, true, {" # Plan", " one", "+two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        diffs.clear();
        ASSERT_TRUE(version_compare_frame(v.app, request_for(c.version, c.mode), record, 5000, 1.0));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].differs, c.differs);
        EXPECT_EQ(lines(diffs[0]), c.diff);
    }

    // The view says so, and offers no restore.
    Harness h{HarnessOptions{.screen_size = {1000, 700}}};
    h.gui().log_painted_text = true;
    const Theme theme = Theme::base_dark();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    std::optional<VersionCompare> kept = request_for(2, CompareMode::AgainstNow);
    h.frame([&] { kept = version_compare_frame(v.app, std::move(*kept), compare_window_view(kit), 5000, 1.0); });
    EXPECT_TRUE(h.painted_rect("This is the note now"));
    EXPECT_TRUE(h.painted_rect("Nothing's changed since then"));
    EXPECT_FALSE(h.painted_rect("Restore"));
}

TEST(VersionCompare, RestoreRefusesANoteOpenOnlyToRead) {
    CompareVault f;
    open_document(f.app, f.note_path, true, OpenOptions{std::nullopt, true}, 0);
    f.answers = {1};
    EXPECT_FALSE(f.frame(f.request_for(0)));
    EXPECT_EQ(f.app.notes[0].editor.doc.rope().to_string(), "one\ntwo\nthree\nnow\n");
    EXPECT_EQ(f.app.status.text, "This is only to read");
    EXPECT_EQ(HistoryStore::open(f.app.fs, f.app.device_id).list_versions("Plan.md").size(), 3u);
}

TEST(VersionCompare, AgainstNowFollowsEditsToTheOpenNote) {
    CompareVault f;
    open_document(f.app, f.note_path, true, {}, 0);
    const auto i = note_index_of_path(f.app, f.note_path);
    ASSERT_TRUE(i);
    VersionCompare r = f.request_for(2);
    r.mode = CompareMode::AgainstNow;
    f.answers = {255, 255, 255};
    auto kept = f.frame(std::move(r));
    EXPECT_TRUE(f.seen[0].differs);
    ASSERT_EQ(f.diffs[0].size(), 4u);
    EXPECT_EQ(f.diffs[0][3], (DiffLine{DiffLineKind::Added, "now"}));

    // The editor's text, not a copy taken when the window opened, and unsaved.
    Document& doc = f.app.notes[*i].editor.doc;
    ASSERT_TRUE(doc.replace_range(CharIdx(0), doc.len_chars(), "one\ntwo\nthree\n"));
    kept = f.frame(std::move(*kept));
    EXPECT_FALSE(f.seen[1].differs);
    for (const DiffLine& line : f.diffs[1]) EXPECT_EQ(line.kind, DiffLineKind::Unchanged) << line.text;
    ASSERT_TRUE(doc.replace_range(CharIdx(0), CharIdx(0), "zero\n"));
    kept = f.frame(std::move(*kept));
    ASSERT_FALSE(f.diffs[2].empty());
    EXPECT_EQ(f.diffs[2][0], (DiffLine{DiffLineKind::Added, "zero"}));
}

// The overlay draws the side panels' compare window: its text, its mode kept in the request,
// and its answers carried out.
TEST(VersionCompare, TheKitWindowDrawsAndAnswers) {
    CompareVault f;
    Harness h{HarnessOptions{.screen_size = {1000, 700}}};
    h.gui().log_painted_text = true;
    const Theme theme = Theme::base_dark();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    std::optional<VersionCompare> kept = f.request_for(1);
    const auto frame = [&] {
        h.frame([&] { kept = version_compare_frame(f.app, std::move(*kept), compare_window_view(kit), 5000, 1.0); });
    };
    frame();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(h.painted_rect(compare_title(1, 3, f.versions[1].time, 5000)));
    EXPECT_TRUE(h.painted_rect("two")) << "the added line";
    EXPECT_FALSE(kept->diff.empty()) << "the diff goes back into the request";

    kept->mode = CompareMode::Alone;
    frame();
    frame();
    EXPECT_TRUE(h.painted_rect("one"));
    EXPECT_EQ(kept->version_text, "one\ntwo\n");

    h.key(Key::Escape);
    frame();
    EXPECT_FALSE(kept);
}

// A remote vault's page compares the server's versions, whose texts come on workers: the view
// shows the version empty until its text and the one before it have come.
TEST(VersionCompare, ARemotePagesServerVersionsComeFromTheServer) {
    CompareVault f;
    const std::filesystem::path root = f.root / "Team.tremote";
    testing_app::write_file(root / "Plan.md", "one\ntwo\nthree\nnow\n");
    auto remote = std::make_shared<testing_app::FakeRemoteVault>(root);
    remote->versions = {{"Ann", "#aa0000", 4, 1000}, {"Bo", "#00aa00", 7, 2000}, {"Ann", "#aa0000", 9, 3000}};
    remote->texts = {{9, "one\ntwo\nthree\n"}};
    f.app.vault_path = root;
    f.app.fs = remote;
    f.app.remote_host = remote_vaults(f.app);
    VersionCompare r;
    r.note = root / "Plan.md";
    r.time = 3000;
    r.server_version = 9;

    std::optional<VersionCompare> kept = f.frame(r);
    ASSERT_TRUE(kept);
    EXPECT_NE(f.seen[0].title.find(" · version 3 of 3"), std::string::npos) << f.seen[0].title;
    EXPECT_TRUE(kept->version_text.empty()) << "shown before the version before it came";
    EXPECT_TRUE(f.diffs[0].empty());
    EXPECT_EQ(remote->texts_asked, (std::vector<std::uint64_t>{9, 7}));

    remote->texts[7] = "one\ntwo\n";
    kept = f.frame(std::move(*kept));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->version_text, "one\ntwo\nthree\n");
    EXPECT_EQ(f.diffs[1], (std::vector<DiffLine>{{DiffLineKind::Unchanged, "one"}, {DiffLineKind::Unchanged, "two"},
                                                 {DiffLineKind::Added, "three"}}));
    EXPECT_TRUE(f.seen[1].differs);

    // Older steps by the server's numbers; the oldest is the first.
    f.answers = {3, 3};
    kept = f.frame(std::move(*kept));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->server_version, 7u);
    kept = f.frame(std::move(*kept));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->server_version, 4u);
    EXPECT_EQ(kept->time, 1000u);

    // Restore puts the server's text in the note.
    remote->texts[4] = "one\n";
    f.answers = {1};
    EXPECT_FALSE(f.frame(std::move(*kept)));
    const auto i = note_index_of_path(f.app, root / "Plan.md");
    ASSERT_TRUE(i);
    EXPECT_EQ(f.app.notes[*i].editor.doc.rope().to_string(), "one\n");

    // A number the server no longer lists closes the view.
    r.server_version = 5;
    EXPECT_FALSE(f.frame(r));
}

}  // namespace
}  // namespace tavrik
