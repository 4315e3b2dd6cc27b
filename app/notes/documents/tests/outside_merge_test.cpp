#include "app/notes/documents/outside_merge.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/note_writes.h"
#include "app/notes/documents/reload_changed.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/documents/tests/outside_program.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/process/writers/file_writers.h"

namespace tavrik {
namespace {

using testing_app::kept_versions;
using testing_app::read_file;
using testing_app::replace_by_rename;
using testing_app::rewrite;

constexpr std::chrono::milliseconds kWait{10000};

struct MergeVault : testing_app::TempVault {
    double clock = 100.0;
    MergeVault() : TempVault("tavrik-outside-merge") {}
    OpenNote& open(const std::string& name, const std::string& text) {
        testing_app::write_file(root / name, text);
        open_document(app, root / name, true, {}, clock);
        return app.notes.back();
    }
    void check() {
        clock += 1.0;
        reload_changed_documents(app, true, clock);
    }
    void wait_for_writes(const std::filesystem::path& path) {
        ASSERT_TRUE(wait_for_note_writes(app, std::span(&path, 1), clock, kWait));
    }
    // Types at the end of the line (0-based), as the person would.
    static void type_at_line_end(OpenNote& note, std::size_t line, const std::string& text) {
        Document& doc = note.editor.doc;
        doc.set_selection(Selection::caret(doc.line_content_end(LineIdx(line))));
        doc.insert_text(text);
    }
    std::size_t cards() {
        age_notices(app.notices, clock);
        return app.notices.shown.size();
    }
};

// The typing in line 3 and another program's change elsewhere both end in the tab and in the
// file, with the caret where the person left it; undo takes back the typing only.
TEST(OutsideMerge, TypingAndAnotherProgramsChangeOfOtherLinesBothReachTheFile) {
    struct Case {
        const char* name;
        std::string start;
        std::string outside;  // what the other program leaves in the file
        bool by_rename;
        bool background;  // the save is written on the path writers
        std::string merged;
    };
    const Case cases[] = {
        {"an append in place", "# Log\n\nwords\nend\n", "# Log\n\nwords\nend\nappended\n", false, false,
         "# Log\n\nwords typed\nend\nappended\n"},
        {"an append by rename, written in the background", "# Log\n\nwords\nend\n",
         "# Log\n\nwords\nend\nappended\n", true, true, "# Log\n\nwords typed\nend\nappended\n"},
        {"a rewrite by rename", "# Log\n\nwords\nend", "# New log\n\nwords\nend\nmore", true, false,
         "# New log\n\nwords typed\nend\nmore"},
        {"CRLF line ends", "# Log\r\n\r\nwords\r\nend\r\n", "# Log\r\n\r\nwords\r\nend\r\nappended\r\n", false, true,
         "# Log\r\n\r\nwords typed\r\nend\r\nappended\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergeVault v;
        if (c.background) v.app.writers = PathWriters::make();
        const std::filesystem::path path = v.root / "Log.md";
        OpenNote& n = v.open("Log.md", c.start);
        MergeVault::type_at_line_end(n, 2, " typed");
        if (c.by_rename) replace_by_rename(path, c.outside);
        else rewrite(path, c.outside, 5);
        v.check();
        EXPECT_EQ(n.editor.doc.rope().to_string(), c.merged);
        // Still just after the typing (the texts are ASCII: bytes are characters).
        EXPECT_EQ(n.editor.doc.primary_selection().head, CharIdx(c.merged.find(" typed") + 6));
        v.wait_for_writes(path);
        EXPECT_EQ(read_file(path), c.merged);
        EXPECT_FALSE(n.unsaved());
        EXPECT_EQ(v.app.status.text, "“Log” changed on disk, and was read again");
        EXPECT_EQ(v.cards(), 0u);
        ASSERT_TRUE(n.editor.doc.undo());
        std::string undone = c.merged;
        undone.erase(undone.find(" typed"), 6);
        EXPECT_EQ(n.editor.doc.rope().to_string(), undone);
    }
}

// An autosave that comes before the look at the disk takes the other program's lines in too.
TEST(OutsideMerge, ASaveTakesInTheOtherProgramsLinesFirst) {
    MergeVault v;
    const std::filesystem::path path = v.root / "a.md";
    OpenNote& n = v.open("a.md", "one\ntwo\n");
    MergeVault::type_at_line_end(n, 0, " mine");
    rewrite(path, "one\ntwo\nthree\n", 5);
    ASSERT_EQ(save_document(v.app, 0, false, v.clock), std::nullopt);
    EXPECT_EQ(read_file(path), "one mine\ntwo\nthree\n");
    EXPECT_EQ(v.cards(), 0u);
}

// Changes that meet the typing stay a clash: the save writes the person's text and keeps the
// other as a version; clash after clash, the note has one card, the newest.
TEST(OutsideMerge, ChangesThatMeetTheTypingAreKeptAsVersionsAndToldOnOneCard) {
    MergeVault v;
    const std::filesystem::path path = v.root / "a.md";
    OpenNote& n = v.open("a.md", "a\nb\nc\n");
    for (int i = 1; i <= 3; ++i) {
        MergeVault::type_at_line_end(n, 1, " mine" + std::to_string(i));
        const std::string ours = n.editor.doc.rope().to_string();
        std::string theirs = ours;
        theirs.replace(theirs.find("mine"), 4, "THEIRS");
        rewrite(path, theirs, 5 * i);
        v.check();
        EXPECT_EQ(n.editor.doc.rope().to_string(), ours);
        ASSERT_EQ(save_document(v.app, 0, false, v.clock), std::nullopt);
        EXPECT_EQ(read_file(path), ours);
        const auto kept = kept_versions(v.app, "a.md");
        EXPECT_NE(std::find(kept.begin(), kept.end(), std::pair{theirs, true}), kept.end());
        EXPECT_EQ(v.cards(), 1u);
    }
    ASSERT_EQ(v.app.notices.listed.size(), 1u);
    EXPECT_EQ(v.app.notices.listed[0].count, 3u);
    EXPECT_EQ(v.app.notices.listed[0].id, v.app.notices.shown[0].id);
}

// Another program midway through writing the note (emptied, then written) or putting something
// else there leaves none of its lines: that is no change to merge, and the tab keeps every line
// and the typing. An autosave leaves that file alone for a while, as the program may still be
// writing it; then it writes the tab, keeping the other text as a version, as for a clash. A
// save asked for writes at once.
TEST(OutsideMerge, AFileThatKeepsNoneOfTheNotesLinesIsNotMergedIntoTheTab) {
    const char* const outsides[] = {"", "the other program's head", "\n\n"};
    for (const bool asked : {false, true}) {
        for (const char* outside : outsides) {
            SCOPED_TRACE(std::string(asked ? "asked: " : "autosave: ") + outside);
            MergeVault v;
            const std::filesystem::path path = v.root / "a.md";
            OpenNote& n = v.open("a.md", "# Title\n\nfirst line\nlast line\n");
            MergeVault::type_at_line_end(n, 4, " typed");  // a line of its own at the end
            const std::string ours = n.editor.doc.rope().to_string();
            rewrite(path, outside, 5);
            v.check();
            EXPECT_EQ(n.editor.doc.rope().to_string(), ours);
            if (!asked) {
                ASSERT_EQ(save_document(v.app, 0, false, v.clock), std::nullopt);
                EXPECT_EQ(read_file(path), outside) << "written over while the other program may still write";
                EXPECT_TRUE(n.unsaved());
                v.clock += kOutsideWriteAwaited;
            }
            ASSERT_EQ(save_document(v.app, 0, asked, v.clock), std::nullopt);
            EXPECT_EQ(read_file(path), ours);
        }
    }
}

// A program that writes the note in place empties it first: the autosave that comes meanwhile
// waits, and the text the program then writes is merged with the typing, every line of both.
TEST(OutsideMerge, AnAutosaveWhileAnotherProgramRewritesTheFileInPlaceWaitsForItsText) {
    MergeVault v;
    const std::filesystem::path path = v.root / "a.md";
    OpenNote& n = v.open("a.md", "# Log\n\nwords\nend\n");
    MergeVault::type_at_line_end(n, 2, " typed");
    rewrite(path, "", 5);
    v.check();
    ASSERT_EQ(save_document(v.app, 0, false, v.clock), std::nullopt);
    EXPECT_EQ(read_file(path), "");
    rewrite(path, "# Log\n\nwords\nend\nthe program's line\n", 6);
    v.check();
    EXPECT_EQ(read_file(path), "# Log\n\nwords typed\nend\nthe program's line\n");
    EXPECT_FALSE(n.unsaved());
}

// A background write that finds the file changed since its save looked writes nothing: the tab
// stays unsaved, and the next look merges, also when the change left the file's time and length
// as they were.
TEST(OutsideMerge, AWriteFindingTheFileChangedSinceLeavesItForTheMerge) {
    for (const bool time_put_back : {false, true}) {
        SCOPED_TRACE(time_put_back ? "the time put back" : "the time moved");
        MergeVault v;
        v.app.writers = PathWriters::make();
        const std::filesystem::path path = v.root / "a.md";
        OpenNote& n = v.open("a.md", "one\ntwo\n");
        MergeVault::type_at_line_end(n, 0, " mine");
        const auto text = std::make_shared<const std::string>(n.editor.doc.rope().to_string());
        if (time_put_back) {
            const auto before = std::filesystem::last_write_time(path);
            testing_app::write_file(path, "one\nTWO\n");
            std::filesystem::last_write_time(path, before);
        } else {
            rewrite(path, "one\ntwo\nthree\n", 5);
        }
        const std::string theirs = read_file(path);
        NoteWriteJob job;
        job.results = write_results_sender(v.app);
        job.path = path;
        job.text = text;
        job.fs = v.app.fs;
        job.vault_path = "a.md";
        job.on_disk = n.file_digest;
        job.serial = 7;
        job.vault = v.app.vault_serial;
        v.app.writes_in_flight[path] = {7, n.edit_version()};
        queue_note_write(*v.app.writers, std::move(job));
        v.wait_for_writes(path);
        EXPECT_EQ(read_file(path), theirs);
        EXPECT_TRUE(n.unsaved());
        EXPECT_FALSE(v.app.status.text);
        v.check();
        v.wait_for_writes(path);
        EXPECT_EQ(read_file(path), time_put_back ? "one mine\nTWO\n" : "one mine\ntwo\nthree\n");
        EXPECT_FALSE(n.unsaved());
    }
}

// Another program that opened the note to write it in place (emptied, then written) before a
// save renamed its new file into place writes into the file the save replaced, which no name
// leads to. Its text is taken from there: lines apart from the typing are merged into the tab
// and written at once; lines that meet it are kept as a version and told. The save asked for
// and the background write alike.
TEST(OutsideMerge, AProgramStillWritingTheFileASaveReplacedHasItsTextTakenIn) {
    struct Case {
        const char* name;
        bool background;
        std::string theirs;  // what the program writes into the file it holds
        std::string tab;     // the tab once that is looked at
    };
    const std::string start = "# Log\n\nwords\nend\n";
    const Case cases[] = {
        {"its own line, the save asked for", false, "# Log\n\nwords\nend\nthe program's line\n",
         "# Log\n\nwords typed\nend\nthe program's line\n"},
        {"its own line, written in the background", true, "# Log\n\nwords\nend\nthe program's line\n",
         "# Log\n\nwords typed\nend\nthe program's line\n"},
        {"the typed line changed", false, "# Log\n\nWORDS\nend\n", "# Log\n\nwords typed\nend\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergeVault v;
        if (c.background) v.app.writers = PathWriters::make();
        const std::filesystem::path path = v.root / "Log.md";
        OpenNote& n = v.open("Log.md", start);
        MergeVault::type_at_line_end(n, 2, " typed");
        const std::string ours = n.editor.doc.rope().to_string();
        const int held = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(save_document(v.app, 0, !c.background, v.clock), std::nullopt);
        v.wait_for_writes(path);
        ASSERT_EQ(read_file(path), ours);
        ASSERT_FALSE(n.unsaved());
        // Emptied first: nothing to take in yet, and still looked at.
        ASSERT_EQ(::ftruncate(held, 0), 0);
        EXPECT_TRUE(look_at_replaced_files(v.app, v.clock + 0.1));
        EXPECT_EQ(n.editor.doc.rope().to_string(), ours);
        ASSERT_EQ(::pwrite(held, c.theirs.data(), c.theirs.size(), 0), static_cast<ssize_t>(c.theirs.size()));
        ::close(held);
        EXPECT_TRUE(look_at_replaced_files(v.app, v.clock + 0.2));
        EXPECT_EQ(n.editor.doc.rope().to_string(), c.tab);
        // A merge is written at once, for the program to find when it reads the file again.
        v.wait_for_writes(path);
        EXPECT_EQ(read_file(path), c.tab);
        EXPECT_FALSE(n.unsaved());
        if (c.tab == ours) {
            const auto kept = kept_versions(v.app, "Log.md");
            EXPECT_NE(std::find(kept.begin(), kept.end(), std::pair{c.theirs, true}), kept.end());
            EXPECT_EQ(v.app.status.text,
                      "“Log” was changed outside tavrik too: yours is saved, and the other is in its History");
        }
        EXPECT_EQ(v.cards(), c.tab == ours ? 1u : 0u);
        // The replaced file is let go once the program has had its time.
        EXPECT_FALSE(look_at_replaced_files(v.app, v.clock + 0.4 + kOutsideWriteAwaited));
        EXPECT_TRUE(n.replaced_files.empty());
    }
}

// A file the save replaced that still has another name, or that nobody writes, needs no look.
TEST(OutsideMerge, AReplacedFileNoProgramWritesIsLetGo) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked elsewhere" : "left alone");
        MergeVault v;
        const std::filesystem::path path = v.root / "a.md";
        OpenNote& n = v.open("a.md", "one\ntwo\n");
        if (linked) std::filesystem::create_hard_link(path, v.root / "other name.md");
        MergeVault::type_at_line_end(n, 0, " mine");
        ASSERT_EQ(save_document(v.app, 0, true, v.clock), std::nullopt);
        EXPECT_EQ(look_at_replaced_files(v.app, v.clock + 0.1), !linked);
        EXPECT_EQ(n.editor.doc.rope().to_string(), "one mine\ntwo\n");
        EXPECT_FALSE(n.unsaved());
        EXPECT_EQ(v.cards(), 0u);
    }
}

}  // namespace
}  // namespace tavrik
