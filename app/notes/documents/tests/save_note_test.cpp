// Saving notes: background writes and their results, immediate saves ordered after them,
// the automatic properties, versions of outside changes and the rename to the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "app/process/vault/tests/hooked_fs.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/outside_merge.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/panels/notice_actions.h"
#include "app/process/vault/tests/hooked_fs.h"
#include "app/process/vault/tests/shown_notices.h"
#include "app/notes/documents/auto_properties.h"
#include "app/notes/documents/note_writes.h"
#include "app/process/record/app.h"
#include "core/dates/dates.h"
#include "core/history/history_store.h"
#include "core/history/kept_undo.h"
#include "core/history/version_list.h"
#include "core/vault/link_lookup.h"
#include "core/vault/trash.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_tree.h"
#include "ui/views/property_types/property_spec.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;
using testing_app::TempVault;

struct SaveVault : TempVault {
    SaveVault() : TempVault("tavrik-save") { app.writers = PathWriters::make(); }
    OpenNote& open(const std::string& name, const std::string& text) {
        note(name, text);
        open_document(app, root / name, true, {}, 0);
        return app.notes.back();
    }
    // Runs until the writers are idle and every result is taken.
    void settle() {
        app.writers->wait_idle();
        take_write_results(app, 0);
    }
};

// The save of the first tab after another program rewrote its file, keeping none of its lines.
// An autosave leaves such a file alone a while, as the program may still be writing it: the
// one after that wait writes.
SaveResult save_after_outside_rewrite(App& app, bool force) {
    if (!force) {
        const SaveResult first = save_note_tab(app, 0, false, 0);
        if (!first || !app.notes[0].unsaved()) return first;
    }
    return save_note_tab(app, 0, force, kOutsideWriteAwaited);
}

// Holds the writer of a path busy until released, so writes queued meanwhile wait.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::atomic<bool> entered = false;
    void hold(PathWriters& writers, const stdfs::path& path) {
        writers.submit(note_write_key(path), [this] {
            entered = true;
            opened.wait();
        });
        while (!entered) std::this_thread::yield();
    }
};

TEST(SaveNote, AutosaveWritesInTheBackgroundAndTakesTheResult) {
    SaveVault v;
    OpenNote& note = v.open("a.md", "one");
    v.app.search.update_note(note.path.string(), "one", true);
    note.editor.doc.insert_text("x");
    Gate gate;
    gate.hold(*v.app.writers, note.path);
    EXPECT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
    ASSERT_TRUE(v.app.writes_in_flight.contains(note.path));
    EXPECT_TRUE(v.app.notes[0].unsaved());  // until the result comes back
    // The same version is not queued twice.
    const auto serial = v.app.write_serial;
    EXPECT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
    EXPECT_EQ(v.app.write_serial, serial);
    gate.open.set_value();
    v.settle();
    EXPECT_FALSE(v.app.notes[0].unsaved());
    EXPECT_TRUE(v.app.writes_in_flight.empty());
    EXPECT_EQ(read_file(v.root / "a.md"), "xone");
    EXPECT_EQ(v.app.notes[0].file_stamp, modified_time(v.app, v.root / "a.md"));
    // The index entry was built on the writer and taken in with the result.
    ASSERT_NE(find_entry(v.app.index, v.root / "a.md"), nullptr);
    EXPECT_EQ(find_entry(v.app.index, v.root / "a.md")->stamp, v.app.notes[0].file_stamp);
    // So was the search entry, with the written file's time.
    ASSERT_EQ(v.app.search.entries().size(), 1u);
    const SearchEntry& searched = v.app.search.entries().begin()->second.entry;
    EXPECT_EQ(searched.text, "xone");
    ASSERT_TRUE(searched.time.has_value());
    EXPECT_EQ(searched.time->modified, v.app.notes[0].file_stamp->modified_ns);
}

TEST(SaveNote, SupersededResultsAreDroppedSilently) {
    SaveVault v;
    OpenNote& note = v.open("a.md", "one");
    note.editor.doc.insert_text("x");
    v.app.writes_in_flight[note.path] = {5, note.edit_version()};
    Sender<WriteResult> tx = write_results_sender(v.app);
    tx.send(WriteResult{note.path, 4, std::string("disk full")});  // an older write
    take_write_results(v.app, 0);
    EXPECT_FALSE(v.app.status.text);
    EXPECT_TRUE(v.app.writes_in_flight.contains(note.path));
    EXPECT_TRUE(v.app.notes[0].unsaved());
    tx.send(WriteResult{note.path, 5, std::string("disk full")});
    take_write_results(v.app, 0);
    ASSERT_TRUE(v.app.status.text);
    EXPECT_EQ(*v.app.status.text, "Couldn't save a: disk full");
    EXPECT_TRUE(v.app.notes[0].unsaved());
    EXPECT_TRUE(v.app.writes_in_flight.empty());
    // A failure after the tab closed names the file's stem.
    v.app.writes_in_flight[v.root / "gone.md"] = {6, 1};
    tx.send(WriteResult{v.root / "gone.md", 6, std::string("no space")});
    take_write_results(v.app, 0);
    EXPECT_EQ(*v.app.status.text, "Couldn't save gone: no space");
}

TEST(SaveNote, ImmediateSaveWaitsForTheBackgroundWriteOfItsFile) {
    SaveVault v;
    OpenNote& note = v.open("a.md", "one");
    note.editor.doc.insert_text("x");
    Gate gate;
    gate.hold(*v.app.writers, note.path);
    ASSERT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
    v.app.notes[0].editor.doc.insert_text("y");
    // A busy writer of another file does not hold the save up.
    Gate other;
    other.hold(*v.app.writers, v.root / "b.md");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open.set_value();
    });
    EXPECT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    release.join();
    // The background write landed first, then the newer text.
    EXPECT_EQ(read_file(v.root / "a.md"), "xyone");
    EXPECT_FALSE(v.app.notes[0].unsaved());
    EXPECT_TRUE(v.app.writes_in_flight.empty());
    other.open.set_value();
    v.app.writers->wait_idle();
}

TEST(SaveNote, TheWaitForAWriteIsBounded) {
    SaveVault v;
    Gate gate;
    gate.hold(*v.app.writers, v.root / "a.md");
    const stdfs::path paths[] = {v.root / "a.md"};
    EXPECT_FALSE(wait_for_note_writes(v.app, paths, 0, std::chrono::milliseconds(30)));
    const stdfs::path others[] = {v.root / "b.md"};
    EXPECT_TRUE(wait_for_note_writes(v.app, others, 0, std::chrono::milliseconds(30)));
    gate.open.set_value();
    EXPECT_TRUE(wait_for_note_writes(v.app, paths, 0));
}

TEST(SaveNote, AutomaticPropertiesAtSave) {
    SaveVault v;
    v.app.settings.suggested_properties = parse_property_specs(kDefaultPropertySpecs);
    v.app.settings.timestamp_format = "stamp";
    struct Case {
        const char* name;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"no front matter gets a block", "body\n", "---\nupdated: stamp\n---\nbody\nx"},
        {"existing front matter gains the property", "---\ntitle: T\n---\nbody\n",
         "---\ntitle: T\nupdated: stamp\n---\nbody\nx"},
        {"an earlier value is replaced", "---\nupdated: old\n---\n", "---\nupdated: stamp\n---\nx"},
        {"an unclosed block is left alone", "---\ntitle: T\nbody\n", "---\ntitle: T\nbody\nx"},
    };
    for (const Case& c : cases) {
        SaveVault w;
        w.app.settings = v.app.settings;
        OpenNote& note = w.open("n.md", c.before);
        note.editor.doc.set_selection(Selection::caret(note.editor.doc.len_chars()));
        note.editor.doc.insert_text("x");
        ASSERT_EQ(save_document(w.app, 0, true, 0), std::nullopt) << c.name;
        EXPECT_EQ(read_file(w.root / "n.md"), c.after) << c.name;
    }
    EXPECT_EQ(auto_properties_block(v.app), "---\ncreated: stamp\nupdated: stamp\n---\n");
    // A code file gets none.
    SaveVault code;
    code.app.settings = v.app.settings;
    code.note("s.py", "print()\n");
    open_document(code.app, code.root / "s.py", true, OpenOptions{std::string("python"), false}, 0);
    code.app.notes[0].editor.doc.insert_text("#");
    ASSERT_EQ(save_document(code.app, 0, true, 0), std::nullopt);
    EXPECT_EQ(read_file(code.root / "s.py"), "#print()\n");
}

// The lines a save's properties add above the view move its top line with them, so the text in
// view stays put; a view at the note's top shows the block that came.
TEST(SaveNote, ThePropertiesASaveAddsAboveTheViewLeaveTheViewOnItsText) {
    std::string body;
    for (int i = 0; i < 60; ++i) body += "line " + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        std::string before;
        std::size_t top;       // the view's top line before the save
        std::size_t top_after;
    };
    const Case cases[] = {
        {"a block made above the view", body, 20, 23},
        {"a property added to the block above", "---\ntitle: T\n---\n" + body, 20, 21},
        {"a value replaced changes no line", "---\nupdated: old\n---\n" + body, 20, 20},
        {"a view at the top shows the new block", body, 0, 0},
    };
    for (const Case& c : cases) {
        for (const bool background : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (background ? ", autosave" : ", save"));
            SaveVault w;
            w.app.settings.suggested_properties = parse_property_specs("updated:updated");
            w.app.settings.timestamp_format = "stamp";
            OpenNote& note = w.open("n.md", c.before);
            Document& doc = note.editor.doc;
            doc.set_selection(Selection::caret(doc.len_chars()));
            doc.insert_text("typed");
            note.editor.scroll_line = LineIdx(c.top);
            note.editor.scroll_offset = 4.0f;
            const std::string top_text = doc.rope().line(LineIdx(c.top));
            ASSERT_EQ(save_document(w.app, 0, !background, 0), std::nullopt);
            if (background) w.settle();
            EXPECT_EQ(note.editor.scroll_line, LineIdx(c.top_after));
            EXPECT_EQ(note.editor.scroll_offset, 4.0f);
            // The same text at the top, or the new block from the note's start.
            EXPECT_EQ(doc.rope().line(note.editor.scroll_line), c.top > 0 ? top_text : "---\n");
        }
    }
}

// Undo, then a save (the autosave's or an immediate one) that stamps the properties: Redo still
// brings the typing back, and the next save writes it.
TEST(SaveNote, RedoSurvivesTheSaveAndItsProperties) {
    struct Case {
        const char* name;
        const char* before;
        const char* redone;  // the file after Redo and another save
    };
    const Case cases[] = {
        {"a block made by the save", "body\n", "---\nupdated: stamp\n---\nbody\ntyped"},
        {"a value changed by the save", "---\nupdated: old\n---\nbody\n", "---\nupdated: stamp\n---\nbody\ntyped"},
    };
    for (const Case& c : cases) {
        for (const bool background : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (background ? ", autosave" : ", save"));
            SaveVault w;
            w.app.settings.suggested_properties = parse_property_specs(kDefaultPropertySpecs);
            w.app.settings.timestamp_format = "stamp";
            Document& doc = w.open("n.md", c.before).editor.doc;
            doc.set_selection(Selection::caret(doc.len_chars()));
            doc.insert_text("typed");
            ASSERT_TRUE(doc.undo());
            ASSERT_EQ(save_document(w.app, 0, !background, 0), std::nullopt);
            if (background) w.settle();
            ASSERT_EQ(doc.redo_stack().size(), 1u);
            ASSERT_TRUE(doc.redo());
            ASSERT_EQ(save_document(w.app, 0, true, 0), std::nullopt);
            EXPECT_EQ(read_file(w.root / "n.md"), c.redone);
        }
    }
}

// A file that begins with a UTF-8 byte order mark keeps it first, before the front matter a save
// stamps, by the immediate and the background write alike; the tab's text never holds it, the
// index counts the front matter behind it, and a note without one is written as before.
TEST(SaveNote, AByteOrderMarkStaysFirstAndOutsideTheText) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string before;
        std::string after;
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {"a mark before CRLF lines without front matter", bom + "# Bom note\r\nbody\r\n",
         bom + "---\nupdated: stamp\n---\n# Bom note\r\nbody\r\nx", std::nullopt},
        {"a mark before front matter", bom + "---\ntitle: T\nupdated: old\n---\nbody\n",
         bom + "---\ntitle: T\nupdated: stamp\n---\nbody\nx", "T"},
        {"no mark", "---\ntitle: T\n---\nbody\r\n", "---\ntitle: T\nupdated: stamp\n---\nbody\r\nx", "T"},
        {"the mark alone", bom, bom + "---\nupdated: stamp\n---\nx", std::nullopt},
    };
    for (const Case& c : cases) {
        for (const bool background : {false, true}) {
            const std::string name = std::string(c.name) + (background ? ", autosave" : ", save");
            SaveVault w;
            w.app.settings.suggested_properties = parse_property_specs(kDefaultPropertySpecs);
            w.app.settings.timestamp_format = "stamp";
            OpenNote& note = w.open("n.md", c.before);
            EXPECT_FALSE(note.editor.doc.rope().to_string().starts_with(bom)) << name;
            note.editor.doc.set_selection(Selection::caret(note.editor.doc.len_chars()));
            note.editor.doc.insert_text("x");
            ASSERT_EQ(save_document(w.app, 0, !background, 0), std::nullopt) << name;
            if (background) w.settle();
            EXPECT_FALSE(w.app.notes[0].unsaved()) << name;
            const std::string written = read_file(w.root / "n.md");
            EXPECT_EQ(written, c.after) << name;
            EXPECT_EQ(note_title(w.app.index, w.root / "n.md"), c.title) << name;
            // The tab knows the file by its bytes, so a move of it is still followed.
            EXPECT_EQ(w.app.notes[0].file_digest, blake3(written)) << name;
            // Saved again: the mark stays first once, and no block is added.
            w.app.notes[0].editor.doc.insert_text("y");
            ASSERT_EQ(save_document(w.app, 0, true, 0), std::nullopt) << name;
            EXPECT_EQ(read_file(w.root / "n.md"), c.after + "y") << name;
            // The History keeps the note's text: the first version too, read from the file.
            HistoryStore store = HistoryStore::open(w.app.fs, w.app.device_id);
            std::map<std::string, std::string> cache;
            std::vector<std::string> kept;
            for (const VersionEntry& entry : store.list_versions("n.md"))
                kept.push_back(store.read_version_text(entry, cache).value_or("?"));
            EXPECT_TRUE(std::ranges::none_of(kept, [&](const std::string& t) { return t.starts_with(bom); })) << name;
            const std::string first = c.before.substr(c.before.starts_with(bom) ? bom.size() : 0);
            EXPECT_GT(std::ranges::count(kept, first), 0) << name;
        }
    }
}

// Every save but the autosave's keeps its text as a version, however recent the last one; the
// autosave keeps one at most every five minutes; a text that differs only in the properties the
// save fills itself is no new version.
TEST(SaveNote, ForcedSavesEachKeepAVersion) {
    SaveVault v;
    v.app.settings.suggested_properties = parse_property_specs("updated:updated");
    v.app.settings.timestamp_format = "%Y-%m-%d %H:%M:%S";
    OpenNote& note = v.open("a.md", "---\nupdated: long ago\n---\none\n");
    // The versions' bodies, below their front matter.
    const auto bodies = [&] {
        HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
        std::map<std::string, std::string> cache;
        std::vector<std::string> out;
        for (const VersionEntry& entry : store.list_versions("a.md")) {
            const std::string text = store.read_version_text(entry, cache).value_or("?");
            out.push_back(text.substr(text.rfind("---\n") + 4));
        }
        return out;
    };
    const auto type_at_end = [&](const char* text) {
        note.editor.doc.set_selection(Selection::caret(note.editor.doc.len_chars()));
        note.editor.doc.insert_text(text);
    };
    type_at_end("two\n");
    ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    type_at_end("three\n");
    ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    const std::vector<std::string> kept{"one\n", "one\ntwo\n", "one\ntwo\nthree\n"};
    EXPECT_EQ(bodies(), kept);
    // Only the time the save writes differs from the last version.
    v.app.settings.timestamp_format = "%Y";
    type_at_end(" ");
    ASSERT_TRUE(note.editor.doc.undo());
    ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    EXPECT_NE(read_file(v.root / "a.md").find("updated: 20"), std::string::npos);
    EXPECT_EQ(bodies(), kept);
    // The autosave within five minutes of the last version.
    type_at_end("four\n");
    ASSERT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
    v.settle();
    EXPECT_TRUE(read_file(v.root / "a.md").ends_with("three\nfour\n"));
    EXPECT_EQ(bodies(), kept);
}

// A new note's first autosave keeps the empty text it found and the text it wrote: the first
// version does not hold the next one back for five minutes.
TEST(SaveNote, TheFirstAutosaveKeepsTheTextItWrote) {
    SaveVault v;
    OpenNote& note = v.open("new.md", "");
    note.editor.doc.insert_text("# Plans\n");
    ASSERT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
    v.settle();
    note.editor.doc.insert_text("more ");
    ASSERT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
    v.settle();
    HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
    std::map<std::string, std::string> cache;
    std::vector<std::string> kept;
    for (const VersionEntry& entry : store.list_versions("new.md"))
        kept.push_back(store.read_version_text(entry, cache).value_or("?"));
    EXPECT_EQ(kept, (std::vector<std::string>{"", "# Plans\n"}));
}

TEST(SaveNote, AFileChangedOutsideIsKeptAsAVersion) {
    SaveVault v;
    OpenNote& note = v.open("a.md", "one");
    note.editor.doc.insert_text("x");
    ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    testing_app::write_file(v.root / "a.md", "from elsewhere, longer");
    v.app.notes[0].editor.doc.insert_text("y");
    ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    EXPECT_EQ(read_file(v.root / "a.md"), "xyone");
    ASSERT_TRUE(v.app.status.text);
    EXPECT_EQ(*v.app.status.text, "\u201ca\u201d was changed outside tavrik too: yours is saved, and the other is in its History");
    HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
    std::map<std::string, std::string> cache;
    bool kept = false;
    for (const VersionEntry& entry : store.list_versions("a.md"))
        kept = kept || store.read_version_text(entry, cache) == std::optional<std::string>("from elsewhere, longer");
    EXPECT_TRUE(kept);
}

// Another program rewrites the note while it holds unsaved typing, before or after its first
// save, and the save is an autosave or a forced one: both texts are kept, the other one as a
// version that says what it is, and the person is told on the status line and in a notice.
// Another tavrik on the vault keeps its text as a version before writing it: the save finds it
// kept already and says so all the same.
TEST(SaveNote, AnOutsideRewriteDuringTypingKeepsBothTexts) {
    struct Case {
        const char* name;
        bool saved_before;  // a save landed before the other program wrote
        bool force;
        bool kept_there;    // the other side kept its text as the newest version
    };
    const Case cases[] = {
        {"autosave, first save", false, false, false},
        {"autosave, saved before", true, false, false},
        {"forced, first save", false, true, false},
        {"forced, saved before", true, true, false},
        {"another tavrik, autosave, first save", false, false, true},
        {"another tavrik, forced, saved before", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveVault v;
        OpenNote& note = v.open("Plans.md", "one");
        note.editor.doc.insert_text("x");
        if (c.saved_before) {
            ASSERT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
            v.settle();
        }
        v.app.notes[0].editor.doc.insert_text("y");
        if (c.kept_there) {
            // Its device sorts after this one's: its versions are the newest in the same second.
            const HistoryStore there = HistoryStore::open(v.app.fs, "fedcba9876543210");
            if (there.list_versions("Plans.md").empty()) {
                ASSERT_TRUE(there.save_version("Plans.md", "one", unix_now(), true));
            }
            ASSERT_TRUE(there.save_version("Plans.md", "the other program's text", unix_now(), true));
        }
        testing_app::write_file(v.root / "Plans.md", "the other program's text");
        v.app.status.text.reset();
        ASSERT_TRUE(save_after_outside_rewrite(v.app, c.force));
        v.settle();
        const std::string mine = "xyone";
        EXPECT_EQ(read_file(v.root / "Plans.md"), mine);
        ASSERT_TRUE(v.app.status.text);
        EXPECT_EQ(*v.app.status.text,
                  "\u201cPlans\u201d was changed outside tavrik too: yours is saved, and the other is in its History");
        HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
        std::map<std::string, std::string> cache;
        std::vector<std::pair<std::string, bool>> kept;
        for (const VersionEntry& entry : store.list_versions("Plans.md"))
            kept.emplace_back(store.read_version_text(entry, cache).value_or("?"), entry.outside);
        ASSERT_FALSE(kept.empty());
        // The other program's text is kept and marked as such; kept there already, not again.
        std::vector<bool> other_marks;
        for (const auto& [text, outside] : kept)
            if (text == "the other program's text") other_marks.push_back(outside);
        EXPECT_EQ(other_marks, std::vector<bool>{!c.kept_there});
        // The notice names the note and opens the comparison of the two texts.
        const std::vector<Notice> posted = testing_app::shown_notices(v.app);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_NE(posted[0].text.find("\u201cPlans\u201d"), std::string::npos) << posted[0].text;
        ASSERT_EQ(posted[0].actions.size(), 1u);
        run_notice_action(v.app, posted[0].actions[0].what, 0);
        ASSERT_TRUE(v.app.version_compare);
        EXPECT_EQ(v.app.version_compare->note, v.root / "Plans.md");
        EXPECT_EQ(v.app.version_compare->mode, CompareMode::AgainstNow);
        std::optional<std::string> compared;
        for (const VersionEntry& entry : store.list_versions("Plans.md"))
            if (entry.object == v.app.version_compare->object && entry.time == v.app.version_compare->time)
                compared = store.read_version_text(entry, cache);
        EXPECT_EQ(compared, std::optional<std::string>("the other program's text"));
    }
}

// A file whose time moved on while it holds what the tab last read or wrote was changed by no
// one: the save keeps no outside version and says nothing.
TEST(SaveNote, AFileHoldingWhatTheTabLastSawIsNoOutsideChange) {
    struct Case {
        const char* name;
        bool saved_before;  // the file holds the tab's own save, else the text it was opened with
    };
    const Case cases[] = {{"as opened", false}, {"as saved", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveVault v;
        v.open("Plans.md", "one");
        v.app.notes[0].editor.doc.insert_text("x");
        if (c.saved_before) {
            ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
        }
        v.app.notes[0].editor.doc.insert_text("y");
        const stdfs::path file = v.root / "Plans.md";
        stdfs::last_write_time(file, stdfs::last_write_time(file) - std::chrono::hours(1));
        v.app.status.text.reset();
        ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
        EXPECT_EQ(read_file(file), "xyone");
        EXPECT_FALSE(v.app.status.text) << *v.app.status.text;
        EXPECT_TRUE(testing_app::shown_notices(v.app).empty());
        HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
        EXPECT_TRUE(std::ranges::none_of(store.list_versions("Plans.md"), &VersionEntry::outside));
    }
}

// The History can't keep the other program's text (too large for it, or its folder unwritable):
// that text goes to Recently deleted before the save writes over it, and the person is told
// where. With neither writable, the save still writes and says the other couldn't be kept.
TEST(SaveNote, AnOutsideTextTheHistoryCantKeepGoesToRecentlyDeleted) {
    struct Case {
        const char* name;
        bool large;           // past what the History keeps
        bool history_broken;  // a file stands where the History's folder belongs
        bool trash_broken;    // and where Recently deleted's does
        const char* where;
    };
    const Case cases[] = {
        {"too large for the History", true, false, false, "is in Recently deleted"},
        {"History unwritable", false, true, false, "is in Recently deleted"},
        {"neither writable", false, true, true, "couldn't be kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveVault v;
        v.open("Plans.md", "one");
        v.app.notes[0].editor.doc.insert_text("x");
        // No write below a file succeeds, whoever runs the test.
        const auto block = [&](const char* folder) {
            const stdfs::path at = v.root / ".tavrik" / folder;
            stdfs::remove_all(at);
            stdfs::create_directories(at.parent_path());
            testing_app::write_file(at, "in the way");
        };
        if (c.history_broken) block("history");
        if (c.trash_broken) block("trash");
        const std::string other = c.large ? std::string(kMaxVersionedBytes + 1, 'o') : "the other program's text";
        testing_app::write_file(v.root / "Plans.md", other);
        v.app.status.text.reset();
        ASSERT_TRUE(save_after_outside_rewrite(v.app, false));
        v.settle();
        EXPECT_EQ(read_file(v.root / "Plans.md"), "xone");
        EXPECT_FALSE(v.app.notes[0].unsaved());
        ASSERT_TRUE(v.app.status.text);
        EXPECT_EQ(*v.app.status.text,
                  std::string("\u201cPlans\u201d was changed outside tavrik too: yours is saved, and the other ") + c.where);
        const std::vector<TrashItem> trashed = list_trash(*v.app.fs);
        if (c.trash_broken) {
            EXPECT_TRUE(trashed.empty());
        } else {
            ASSERT_EQ(trashed.size(), 1u);
            EXPECT_EQ(trashed[0].origin, "Plans.md");
            const std::optional<std::string> file = trash_item_file(trashed[0]);
            ASSERT_TRUE(file);
            EXPECT_EQ(read_file(v.root / *file), other);
        }
        const std::vector<Notice> posted = testing_app::shown_notices(v.app);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_NE(posted[0].text.find(c.where), std::string::npos) << posted[0].text;
        EXPECT_TRUE(posted[0].actions.empty());
    }
}

// A note outside the vault has no History: another program's rewrite of it, made while the tab
// holds unsaved typing, is kept byte for byte in a file of its own beside the note, under the
// first free name, before the save writes the typing; the person is told where, with the way
// to open it. A file whose time alone moved is no rewrite.
TEST(SaveNote, AnOutsideRewriteOfANoteOutsideTheVaultIsKeptBesideIt) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        bool force;
        std::optional<std::string> other;  // the other program's file; none: only its time moves
        bool first_name_taken;
        const char* copy;  // the file beside that keeps the other text
    };
    const Case cases[] = {
        {"autosave", false, "the other program's text\n", false, "Loose (changed by another program).md"},
        {"forced save", true, "the other program's text\n", false, "Loose (changed by another program).md"},
        {"first name taken, a mark kept", false, bom + "the other program's text\n", true,
         "Loose (changed by another program 2).md"},
        {"time moved alone", false, std::nullopt, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveVault v;
        const stdfs::path elsewhere = testing_app::make_temp_dir("tavrik-save-elsewhere");
        const stdfs::path loose = elsewhere / "Loose.md";
        testing_app::write_file(loose, "one\n");
        open_document(v.app, loose, true, {}, 0);
        ASSERT_EQ(v.app.notes.size(), 1u);
        Document& doc = v.app.notes[0].editor.doc;
        // Typed on the line the other program changes: no merge joins the two.
        doc.set_selection(Selection::caret(CharIdx(3)));
        doc.insert_text(" mine");
        const stdfs::path taken = elsewhere / "Loose (changed by another program).md";
        if (c.first_name_taken) testing_app::write_file(taken, "kept before");
        if (c.other) testing_app::write_file(loose, *c.other);
        else stdfs::last_write_time(loose, stdfs::last_write_time(loose) - std::chrono::hours(1));
        ASSERT_TRUE(save_after_outside_rewrite(v.app, c.force));
        v.settle();
        EXPECT_EQ(read_file(loose), "one mine\n");
        EXPECT_FALSE(v.app.notes[0].unsaved());
        if (c.first_name_taken) {
            EXPECT_EQ(read_file(taken), "kept before");
        }
        std::vector<std::string> names;
        for (const stdfs::directory_entry& entry : stdfs::directory_iterator(elsewhere))
            names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        std::vector<std::string> expected{"Loose.md"};
        if (c.copy) expected.emplace_back(c.copy);
        if (c.first_name_taken) expected.emplace_back(taken.filename().string());
        std::ranges::sort(expected);
        EXPECT_EQ(names, expected) << "nothing else is left beside the note";
        // Nothing of it lands in the vault.
        EXPECT_FALSE(stdfs::exists(v.root / ".tavrik" / "history"));
        const std::vector<Notice> posted = testing_app::shown_notices(v.app);
        if (!c.copy) {
            EXPECT_FALSE(v.app.status.text) << *v.app.status.text;
            EXPECT_TRUE(posted.empty());
        } else {
            const stdfs::path copy = elsewhere / c.copy;
            EXPECT_EQ(read_file(copy), *c.other);
            ASSERT_TRUE(v.app.status.text);
            EXPECT_EQ(*v.app.status.text, "\u201cLoose\u201d was changed outside tavrik too: yours is saved, and the "
                                          "other is beside it, as \u201c" + std::string(c.copy) + "\u201d");
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_NE(posted[0].text.find(c.copy), std::string::npos) << posted[0].text;
            EXPECT_FALSE(posted[0].on_screen) << "the notice stays until closed";
            const std::vector<NoticeAction> actions{{"Open", notice_action::Open{copy.string()}},
                                                    {"Show in folder", notice_action::ShowInFolder{copy.string()}}};
            EXPECT_EQ(posted[0].actions, actions);
        }
        // The next save has nothing more to keep.
        v.app.notes[0].editor.doc.insert_text("!");
        ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
        EXPECT_EQ(std::distance(stdfs::directory_iterator(elsewhere), stdfs::directory_iterator()),
                  static_cast<std::ptrdiff_t>(expected.size()));
        stdfs::remove_all(elsewhere);
    }
}

// When the other program's text can't be kept beside the note (here its name would be too
// long), the save is refused: the file keeps that text, and the tab its typing, unsaved and
// without the stamp the save would have set, until a save that can keep both.
TEST(SaveNote, AnOutsideRewriteThatCantBeKeptBesideRefusesTheSave) {
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced save" : "autosave");
        SaveVault v;
        v.app.settings.suggested_properties = parse_property_specs("updated:updated");
        v.app.settings.timestamp_format = "stamp";
        const stdfs::path elsewhere = testing_app::make_temp_dir("tavrik-save-elsewhere");
        const std::string stem(230, 'n');
        const stdfs::path loose = elsewhere / (stem + ".md");
        testing_app::write_file(loose, "---\nupdated: old\n---\none\n");
        open_document(v.app, loose, true, {}, 0);
        Document& doc = v.app.notes[0].editor.doc;
        doc.set_selection(Selection::caret(doc.len_chars() - 1));
        doc.insert_text(" mine");
        testing_app::write_file(loose, "the other program's text\n");
        const SaveResult saved = save_after_outside_rewrite(v.app, force);
        v.settle();
        ASSERT_FALSE(saved);
        EXPECT_TRUE(saved.error().starts_with("Couldn't save " + stem + ": another program changed it, and its text "
                                              "couldn't be kept beside it (")) << saved.error();
        ASSERT_TRUE(v.app.status.text);
        EXPECT_EQ(*v.app.status.text, saved.error());
        EXPECT_EQ(read_file(loose), "the other program's text\n");
        EXPECT_EQ(std::distance(stdfs::directory_iterator(elsewhere), stdfs::directory_iterator()), 1);
        EXPECT_EQ(v.app.notes[0].editor.doc.rope().to_string(), "---\nupdated: old\n---\none mine\n");
        EXPECT_TRUE(v.app.notes[0].unsaved());
        stdfs::remove_all(elsewhere);
    }
}

// A save whose write fails leaves the tab's text as the typing left it: the properties it would
// have set (a new value, or a whole new block) are taken back, the tab stays unsaved and its
// undo steps are the person's; the next save that writes sets them. The kept undo file is
// written all the same, as its warning tells when that write fails; the view stays on its text.
TEST(SaveNote, AFailedWriteTakesBackTheAutomaticProperties) {
    struct Case {
        const char* name;
        bool force;
        bool name_from_title;  // a new note's autosave writes at once
    };
    const Case saves[] = {
        {"autosave in the background", false, false},
        {"autosave of a new note", false, true},
        {"forced save", true, false},
    };
    const char* const texts[] = {"---\nupdated: old\n---\nbody\n", "body\n"};
    for (const Case& c : saves) {
        for (const char* before : texts) {
            SCOPED_TRACE(std::string(c.name) + ": " + before);
            SaveVault v;
            v.app.persists = true;
            v.app.settings.suggested_properties = parse_property_specs("updated:updated");
            v.app.settings.timestamp_format = "stamp1";
            OpenNote& note = v.open("n.md", before);
            note.name_from_title = c.name_from_title;
            Document& doc = note.editor.doc;
            doc.set_selection(Selection::caret(doc.len_chars()));
            doc.insert_text("x");
            const std::string typed = doc.rope().to_string();
            // The view's top line is the typed one, and stays on it once the stamp is taken back.
            const LineIdx top(doc.rope().len_lines() - 1);
            note.editor.scroll_line = top;
            // The disk refuses the note's writes.
            auto refusing = std::make_shared<testing_app::HookedFs>(v.root);
            refusing->refused_write = "n.md";
            v.app.fs = refusing;
            (void)save_note_tab(v.app, 0, c.force, 0);
            v.settle();
            ASSERT_TRUE(v.app.status.text);
            EXPECT_TRUE(v.app.status.text->starts_with("Couldn't save n: ")) << *v.app.status.text;
            EXPECT_EQ(v.app.notes[0].editor.doc.rope().to_string(), typed);
            EXPECT_EQ(v.app.notes[0].editor.scroll_line, top);
            EXPECT_TRUE(v.app.notes[0].unsaved());
            ASSERT_TRUE(wait_for_state_writes());
            EXPECT_TRUE(stdfs::exists(v.root / *undo_file_path("n.md")));

            refusing->refused_write.reset();
            v.app.settings.timestamp_format = "stamp2";
            ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
            const std::string written = read_file(v.root / "n.md");
            EXPECT_TRUE(written.starts_with("---\nupdated: stamp2\n---\nbody\nx")) << written;
            ASSERT_TRUE(v.app.notes[0].editor.doc.undo());
            EXPECT_EQ(v.app.notes[0].editor.doc.rope().to_string(), "---\nupdated: stamp2\n---\nbody\n");
        }
    }
}

TEST(SaveNote, ANewNoteTakesItsTitleAsItsName) {
    SaveVault v;
    v.note("Plans.md", "taken");
    OpenNote& note = v.open("Untitled.md", "");
    note.name_from_title = true;
    note.editor.doc.insert_text("# Plans\nbody");
    note.editor.doc.set_selection(Selection::caret(CharIdx{3}));  // on the heading line
    // An autosave with the caret on the heading waits (and writes at once: the name may change).
    ASSERT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
    EXPECT_EQ(v.app.notes[0].path, v.root / "Untitled.md");
    EXPECT_TRUE(v.app.notes[0].name_from_title);
    Document& doc = v.app.notes[0].editor.doc;
    doc.set_selection(Selection::caret(doc.len_chars()));
    doc.insert_text("!");
    ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    EXPECT_EQ(v.app.notes[0].path, v.root / "Plans 2.md");
    EXPECT_EQ(v.app.notes[0].title, "Plans 2");
    EXPECT_FALSE(v.app.notes[0].name_from_title);
    EXPECT_FALSE(stdfs::exists(v.root / "Untitled.md"));
    EXPECT_EQ(read_file(v.root / "Plans.md"), "taken");

    // A heading written without the space, or too far down, names nothing.
    SaveVault w;
    OpenNote& other = w.open("Untitled.md", "");
    other.name_from_title = true;
    other.editor.doc.insert_text("#Plans\n");
    ASSERT_EQ(save_document(w.app, 0, true, 0), std::nullopt);
    EXPECT_EQ(w.app.notes[0].path, w.root / "Untitled.md");
    EXPECT_TRUE(w.app.notes[0].name_from_title);
}

// The name a heading gives can't be taken when the note's folder was swapped for a link out of
// the vault between the write and the rename: nothing outside changes, and the status says why.
TEST(SaveNote, ANewNotesRenameThatCantHappenSaysWhy) {
    SaveVault v;
    auto hooked = std::make_shared<testing_app::HookedFs>(v.root);
    v.app.fs = hooked;
    const stdfs::path outside = v.root.parent_path() / (v.root.filename().string() + "-outside");
    stdfs::create_directories(outside);
    hooked->before_rename = [&](std::string_view, std::string_view) {
        if (stdfs::is_symlink(v.root / "Sub")) return;
        stdfs::rename(v.root / "Sub", outside / "Sub aside");
        stdfs::create_directory_symlink(outside, v.root / "Sub");
    };
    OpenNote& note = v.open("Sub/Untitled.md", "");
    note.name_from_title = true;
    note.editor.doc.insert_text("# Plans\nbody");
    v.app.status.text.reset();
    (void)save_document(v.app, 0, true, 0);
    EXPECT_EQ(v.app.notes[0].path, v.root / "Sub" / "Untitled.md");
    EXPECT_TRUE(v.app.notes[0].name_from_title) << "tried again at the next save";
    ASSERT_TRUE(v.app.status.text);
    EXPECT_TRUE(v.app.status.text->starts_with("Couldn't rename \u201cUntitled\u201d to \u201cPlans\u201d: "))
        << *v.app.status.text;
    EXPECT_NE(v.app.status.text->find("out of the vault"), std::string::npos) << *v.app.status.text;
    EXPECT_FALSE(stdfs::exists(outside / "Plans.md"));
    EXPECT_EQ(read_file(outside / "Sub aside" / "Untitled.md"), "# Plans\nbody");
    stdfs::remove(v.root / "Sub");
    stdfs::remove_all(outside);
}

TEST(SaveNote, ReadOnlyAndUnchangedNotesAreNeverWritten) {
    SaveVault v;
    v.note("r.md", "text");
    open_document(v.app, v.root / "r.md", true, OpenOptions{std::nullopt, true}, 0);
    v.open("u.md", "same");
    testing_app::write_file(v.root / "u.md", "changed on disk");
    EXPECT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    EXPECT_EQ(save_document(v.app, 1, true, 0), std::nullopt);
    EXPECT_EQ(read_file(v.root / "r.md"), "text");
    EXPECT_EQ(read_file(v.root / "u.md"), "changed on disk");
}

TEST(SaveNote, PluginsHearOfEachWrittenNoteAndWaypointsFollowTitles) {
    SaveVault v;
    std::vector<std::string> heard;
    v.app.event_observer = [&](std::string_view name, std::string_view payload) {
        if (name == "note.saved") heard.emplace_back(payload);
    };
    v.note("F/Index.md", "%% Waypoint %%\n");
    OpenNote& note = v.open("F/a.md", "# First\n");
    // Immediate: heard at once.
    note.editor.doc.insert_text("x");
    ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    EXPECT_EQ(heard, std::vector<std::string>{"F/a.md"});
    // Background: heard when the result is taken, not when queued.
    v.app.notes[0].editor.doc.insert_text("y");
    ASSERT_EQ(save_document(v.app, 0, false, 0), std::nullopt);
    v.app.writers->wait_idle();
    EXPECT_EQ(heard.size(), 1u);
    take_write_results(v.app, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"F/a.md", "F/a.md"}));

    // A title change rewrites the folder's waypoint, which the index marks once scanned.
    v.app.tree = read_vault_tree(*v.app.fs);
    v.app.links = build_link_lookup(v.root, v.app.tree.nodes);
    scan_vault(v.app.index, *v.app.fs, v.app.tree.nodes);
    Document& doc = v.app.notes[0].editor.doc;
    ASSERT_TRUE(doc.replace_range(CharIdx{0}, doc.len_chars(), "---\ntitle: Renamed\n---\nbody\n"));
    ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    EXPECT_EQ(read_file(v.root / "F/Index.md"), "%% Begin Waypoint %%\n- [[a|Renamed]]\n%% End Waypoint %%\n");
}

// The automatic properties a save writes are no step of the user's: each Undo after saves
// takes back the user's own edits, and the next save writes the properties again.
TEST(SaveNote, UndoAfterSavesTakesBackTheUsersEditsNotTheProperties) {
    struct Case {
        const char* name;
        const char* before;
    };
    const Case cases[] = {
        {"a note without front matter", "body\n"},
        {"a note with other properties", "---\ntitle: T\n---\nbody\n"},
    };
    for (const Case& c : cases) {
        SaveVault v;
        v.app.settings.suggested_properties = parse_property_specs(kDefaultPropertySpecs);
        int stamp = 0;
        OpenNote& note = v.open("n.md", c.before);
        Document& doc = note.editor.doc;
        auto save = [&] {
            v.app.settings.timestamp_format = "stamp" + std::to_string(++stamp);
            ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt) << c.name;
        };
        doc.set_selection(Selection::caret(doc.len_chars()));
        doc.insert_text("one");
        save();
        doc.seal_newest_step();
        doc.insert_text(" two");
        save();
        ASSERT_NE(read_file(v.root / "n.md").find("body\none two"), std::string::npos) << c.name;

        ASSERT_TRUE(doc.undo()) << c.name;
        EXPECT_NE(doc.rope().to_string().find("body\none"), std::string::npos) << c.name;
        EXPECT_EQ(doc.rope().to_string().find("two"), std::string::npos) << c.name;
        save();
        ASSERT_TRUE(doc.undo()) << c.name;
        const std::string back = doc.rope().to_string();
        EXPECT_TRUE(back.ends_with("body\n")) << c.name << ": " << back;
        EXPECT_EQ(back.find("one"), std::string::npos) << c.name;
        // The properties stay, and the next save writes them afresh.
        EXPECT_NE(back.find("updated:"), std::string::npos) << c.name;
        save();
        const std::string on_disk = read_file(v.root / "n.md");
        EXPECT_TRUE(on_disk.ends_with("body\n")) << c.name << ": " << on_disk;
        EXPECT_NE(on_disk.find("stamp4"), std::string::npos) << c.name << ": " << on_disk;
        if (std::string_view(c.before).starts_with("---")) {
            EXPECT_NE(on_disk.find("title: T"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace tavrik
