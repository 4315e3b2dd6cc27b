#include "core/document/remote_edit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <random>

#include "core/document/document.h"
#include "core/document/tests/doc_test_util.h"
#include "core/document/undo_json.h"

namespace tavrik {
namespace {

using namespace tavrik::test;
using namespace std::chrono_literals;

RemoteEdit edit(std::size_t from, std::size_t to, std::string text) {
    return RemoteEdit{CharIdx(from), CharIdx(to), std::move(text)};
}

class RemoteEdits : public ::testing::Test {
protected:
    void SetUp() override { doc.set_clock(clock.clock()); }
    // Each call is its own undo step.
    void type_step(const std::string& text) {
        clock.advance(2s);
        type(doc, text);
    }
    ManualClock clock;
    Document doc{"hello world\nsecond line"};
};

TEST_F(RemoteEdits, EditsThatChangeNothingChangeNothing) {
    type_step("X");
    doc.undo();
    type_step("Y");
    doc.undo();
    doc.set_join_next_edit(true);
    auto counter = doc.change_counter();
    auto history = doc.undo_to_json();
    ASSERT_TRUE(doc.apply_remote_edits({edit(3, 3, ""), edit(5, 2, "")}).ok());
    EXPECT_EQ(doc.change_counter(), counter);
    EXPECT_EQ(doc.undo_to_json(), history);
    EXPECT_TRUE(DocumentTestAccess::joins_next_edit(doc));
    EXPECT_EQ(doc.redo_stack().size(), 1u);
}

TEST_F(RemoteEdits, CarriesCarets) {
    struct Case {
        const char* name;
        std::size_t caret;
        RemoteEdit edit;
        std::size_t want;
    };
    const Case cases[] = {
        {"insertion in front", 6, edit(2, 2, "abc"), 9},
        {"insertion at the caret", 6, edit(6, 6, "abc"), 9},
        {"insertion behind", 6, edit(8, 8, "abc"), 6},
        {"deletion around", 6, edit(4, 9, ""), 4},
        {"deletion in front", 6, edit(0, 2, ""), 4},
    };
    for (const auto& c : cases) {
        Document d("hello world");
        d.set_selection(Selection{CharIdx(c.caret), CharIdx(c.caret), 7.0f});
        ASSERT_TRUE(d.apply_remote_edits({c.edit}).ok()) << c.name;
        EXPECT_EQ(ranges(d.selections()), (Ranges{{c.want, c.want}})) << c.name;
        EXPECT_FALSE(d.selections()[0].goal_x.has_value()) << c.name;
        EXPECT_TRUE(d.undo_stack().empty()) << c.name;
    }
}

TEST_F(RemoteEdits, AppliesAnyOrderAsOneBatch) {
    ASSERT_TRUE(
        doc.apply_remote_edits({edit(12, 18, "2nd"), edit(0, 5, "HELLO"), edit(11, 11, "!")}).ok());
    EXPECT_EQ(doc.rope().to_string(), "HELLO world!\n2nd line");
}

TEST_F(RemoteEdits, UndoKeepsRemoteTextBehindTheUsersTyping) {
    doc.set_selection(caret(12));  // start of "second line"
    type_step("abc");
    ASSERT_TRUE(doc.apply_remote_edits({edit(26, 26, " (remote)")}).ok());
    EXPECT_EQ(doc.rope().to_string(), "hello world\nabcsecond line (remote)");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "hello world\nsecond line (remote)");
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{12, 12}}));
}

TEST_F(RemoteEdits, InsertionAtTheEndOfTypingDoesNotCollide) {
    doc.set_selection(caret(5));
    type_step("XYZ");
    ASSERT_TRUE(doc.apply_remote_edits({edit(8, 8, "R")}).ok());
    EXPECT_EQ(doc.rope().to_string(), "helloXYZR world\nsecond line");
    ASSERT_EQ(doc.undo_stack().size(), 1u);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "helloR world\nsecond line");
}

TEST_F(RemoteEdits, RemoteEditsInFrontShiftTheHistory) {
    doc.set_selection(caret(12));
    type_step("abc");
    doc.set_selection(sel(6, 11));
    type_step("there");
    ASSERT_TRUE(doc.apply_remote_edits({edit(0, 0, ">> ")}).ok());
    EXPECT_EQ(doc.rope().to_string(), ">> hello there\nabcsecond line");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), ">> hello world\nabcsecond line");
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{9, 14}}));
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), ">> hello world\nsecond line");
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{15, 15}}));
}

TEST_F(RemoteEdits, CollisionDropsThatStepAndOlder) {
    doc.set_selection(caret(0));
    type_step("first ");  // oldest, survives only if nothing collides with it
    doc.set_selection(caret(6 + 5));
    type_step("WORD");  // "hello" -> "helloWORD" after "first "
    doc.set_selection(caret(doc.len_chars().value));
    type_step(" end");
    ASSERT_EQ(doc.undo_stack().size(), 3u);
    std::size_t end_bytes = change_text_bytes(doc.undo_stack()[2]);

    // Deletes "loWO": overlaps the typed word.
    ASSERT_TRUE(doc.apply_remote_edits({edit(9, 13, "")}).ok());
    EXPECT_EQ(doc.rope().to_string(), "first helRD world\nsecond line end");
    ASSERT_EQ(doc.undo_stack().size(), 1u);
    EXPECT_EQ(DocumentTestAccess::undo_bytes(doc), end_bytes);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "first helRD world\nsecond line");
    EXPECT_FALSE(doc.undo());
}

TEST_F(RemoteEdits, CollisionTable) {
    // The user replaced "world" (6..11) by "there"; its inverse covers 6..11 of the new text.
    struct Case {
        const char* name;
        RemoteEdit edit;
        bool collides;
    };
    const Case cases[] = {
        {"insertion inside", edit(8, 8, "x"), true},
        {"insertion at the start", edit(6, 6, "x"), false},
        {"insertion at the end", edit(11, 11, "x"), false},
        {"overlap from the left", edit(4, 7, ""), true},
        {"range ending at the start", edit(2, 6, "y"), false},
        {"range starting at the end", edit(11, 13, ""), false},
        {"range covering it", edit(0, 15, "z"), true},
    };
    for (const auto& c : cases) {
        Document d("hello world\nsecond line");
        d.set_selection(sel(6, 11));
        type(d, "there", StepKind::other);
        ASSERT_TRUE(d.apply_remote_edits({c.edit}).ok()) << c.name;
        EXPECT_EQ(d.undo_stack().size(), c.collides ? 0u : 1u) << c.name;
        if (!c.collides) {
            // Undoing brings "world" back and keeps the remote edit.
            std::string with_remote = d.rope().to_string();
            ASSERT_TRUE(d.undo()) << c.name;
            std::string want = with_remote;
            want.replace(want.find("there"), 5, "world");
            EXPECT_EQ(d.rope().to_string(), want) << c.name;
        }
    }
}

// An insertion at the start, the way a save stamps a new front-matter block, over a step that
// changed the start: kept in front of it, or taken away with it, and the older step still
// undoes right.
TEST_F(RemoteEdits, AnInsertionAtTheStartInsideOrOutsideTheStep) {
    struct Case {
        const char* name;
        Selection at;
        const char* typed;
        StepOverlap overlap;
        const char* undone;  // the text after undoing that step
    };
    const Case cases[] = {
        {"whole text replaced, inside", sel(0, 24), "new", StepOverlap::inside,
         "hello world\nsecond line!"},
        {"whole text replaced, outside", sel(0, 24), "new", StepOverlap::outside,
         ">> hello world\nsecond line!"},
        {"typed at the start", caret(0), "abc", StepOverlap::inside,
         "hello world\nsecond line!"},
        {"deleted at the start", sel(0, 6), "", StepOverlap::inside,
         "hello world\nsecond line!"},
        {"typed further on", caret(5), "X", StepOverlap::inside, ">> hello world\nsecond line!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d("hello world\nsecond line");
        d.set_clock(clock.clock());
        d.set_selection(caret(23));
        type(d, "!");  // the older step
        clock.advance(2s);
        d.set_selection(c.at);
        type(d, c.typed, StepKind::other);
        ASSERT_TRUE(d.apply_remote_edits({edit(0, 0, ">> ")}, c.overlap).ok());
        const std::string stamped = d.rope().to_string();
        ASSERT_EQ(d.undo_stack().size(), 2u);

        ASSERT_TRUE(d.undo());
        EXPECT_EQ(d.rope().to_string(), c.undone);
        ASSERT_TRUE(d.undo());
        std::string oldest = c.undone;
        oldest.pop_back();
        EXPECT_EQ(d.rope().to_string(), oldest);
        ASSERT_TRUE(d.redo());
        ASSERT_TRUE(d.redo());
        EXPECT_EQ(d.rope().to_string(), stamped);
    }
}

// An edit inside (or across) a step's change, the way a save stamps a reloaded or restored
// text: outside it drops that step and the older ones; inside it joins the step, each Undo still
// brings back the text before its step, and Redo brings the edited text back.
TEST_F(RemoteEdits, AnEditOverlappingAStepJoinsItInside) {
    struct Case {
        const char* name;
        const char* text;
        std::function<void(Document&, ManualClock&)> steps;  // the user's, each its own step
        std::vector<RemoteEdit> edits;
        std::vector<const char*> undone;  // the text after each Undo, down to the oldest step
    };
    const Case cases[] = {
        {"inside a whole-text replacement",
         "---\nupdated: 1\n---\nmine\n",
         [](Document& d, ManualClock&) { ASSERT_TRUE(d.replace_range(CharIdx(0), d.len_chars(), "---\nupdated: theirs\n---\nx\n")); },
         {edit(13, 19, "2")},
         {"---\nupdated: 1\n---\nmine\n+", "---\nupdated: 1\n---\nmine\n"}},
        {"across a typed word, several bytes a character",
         "héllo wörld\nsecond line",
         [](Document& d, ManualClock&) {
             d.set_selection(sel(6, 11));
             type(d, "thére", StepKind::other);
         },
         {edit(4, 8, "XY")},
         {"héllo wörld\nsecond line+", "héllo wörld\nsecond line"}},
        {"over two changes of one step, beside a third",
         "hello world\nsecond line",
         [](Document& d, ManualClock&) { d.delete_ranges({{CharIdx(0), CharIdx(2)}, {CharIdx(6), CharIdx(8)}}); },
         {edit(1, 6, "Z"), edit(8, 8, "far")},
         {"hello world\nfarsecond line+", "hello world\nfarsecond line"}},
        {"behind a newer step elsewhere",
         "hello world\nsecond line",
         [](Document& d, ManualClock& clock) {
             d.set_selection(sel(6, 11));
             type(d, "there", StepKind::other);
             clock.advance(2s);
             d.set_selection(caret(23));
             type(d, "!");
         },
         {edit(5, 9, "_"), edit(0, 0, "> ")},
         {"> hello_re\nsecond line+", "> hello world\nsecond line+", "> hello world\nsecond line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (StepOverlap overlap : {StepOverlap::outside, StepOverlap::inside}) {
            ManualClock clock;
            Document d(c.text);
            d.set_clock(clock.clock());
            d.set_selection(caret(d.len_chars().value));
            type(d, "+");  // an older step, at the end, that no edit meets
            clock.advance(2s);
            c.steps(d, clock);
            const std::size_t steps = d.undo_stack().size();
            ASSERT_TRUE(d.apply_remote_edits(c.edits, overlap).ok());
            const std::string edited = d.rope().to_string();
            if (overlap == StepOverlap::outside) {
                EXPECT_LT(d.undo_stack().size(), steps);
                continue;
            }
            ASSERT_EQ(d.undo_stack().size(), steps);
            std::size_t bytes = 0;
            for (const UndoStep& step : d.undo_stack()) bytes += change_text_bytes(step);
            EXPECT_EQ(DocumentTestAccess::undo_bytes(d), bytes);
            for (const char* want : c.undone) {
                ASSERT_TRUE(d.undo());
                EXPECT_EQ(d.rope().to_string(), want);
            }
            EXPECT_FALSE(d.undo());
            while (d.redo()) {
            }
            EXPECT_EQ(d.rope().to_string(), edited);
        }
    }
}

TEST_F(RemoteEdits, ClearsRedoAndTheJoinFlag) {
    type_step("abc");
    doc.undo();
    ASSERT_EQ(doc.redo_stack().size(), 1u);
    doc.set_join_next_edit(true);
    ASSERT_TRUE(doc.apply_remote_edits({edit(20, 20, "far away")}).ok());
    EXPECT_TRUE(doc.redo_stack().empty());
    EXPECT_FALSE(DocumentTestAccess::joins_next_edit(doc));
}

// The application's own stamp (a save's properties) keeps the steps Redo would bring back,
// moved past it; one that meets a step's change empties the stack, as a peer's edit always does.
TEST_F(RemoteEdits, TheStampKeepsRedoStepsItLeavesAlone) {
    struct Case {
        const char* name;
        std::vector<RemoteEdit> stamp;
        StepOverlap overlap;
        const char* redone;  // after redoing everything; empty when nothing is left to redo
    };
    const Case cases[] = {
        {"a block made at the start", {edit(0, 0, "---\nu: 1\n---\n")}, StepOverlap::inside,
         "---\nu: 1\n---\nHEADhello W\nsecond line!"},
        {"behind the steps' changes", {edit(17, 23, "LINE")}, StepOverlap::inside, "HEADhello W\nseconLINE!"},
        {"two edits between the steps", {edit(2, 3, "L"), edit(20, 20, "-")}, StepOverlap::inside,
         "HEADheLlo W\nsecond l-ine!"},
        {"inside a step's change", {edit(7, 9, "")}, StepOverlap::inside, ""},
        {"a peer's edit far away", {edit(14, 14, "far")}, StepOverlap::outside, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        Document d("hello world\nsecond line");
        d.set_clock(clock.clock());
        d.set_selection(caret(0));
        type(d, "HEAD");
        clock.advance(2s);
        d.set_selection(sel(10, 15));
        type(d, "W", StepKind::other);
        clock.advance(2s);
        d.set_selection(caret(23));
        type(d, "!");
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(d.undo());
        ASSERT_EQ(d.rope().to_string(), "hello world\nsecond line");
        ASSERT_TRUE(d.apply_remote_edits(c.stamp, c.overlap).ok());
        if (std::string(c.redone).empty()) {
            EXPECT_TRUE(d.redo_stack().empty());
            continue;
        }
        ASSERT_EQ(d.redo_stack().size(), 3u);
        // The kept history still reads back against the text.
        Document kept(d.rope().to_string());
        restore_undo(kept, d.undo_to_json());
        ASSERT_EQ(kept.redo_stack().size(), 3u);
        for (Document* doc : {&d, &kept}) {
            while (doc->redo()) {
            }
            EXPECT_EQ(doc->rope().to_string(), c.redone);
            EXPECT_EQ(doc->primary_selection().head, doc->len_chars());
        }
        // And back down to the stamped text.
        while (d.undo()) {
        }
        std::string stamped = "hello world\nsecond line";
        Document plain(stamped);
        ASSERT_TRUE(plain.apply_remote_edits(c.stamp).ok());
        EXPECT_EQ(d.rope().to_string(), plain.rope().to_string());
    }
}

TEST_F(RemoteEdits, RefusesBadBatchesWhole) {
    struct Case {
        const char* name;
        std::vector<RemoteEdit> edits;
    };
    const Case cases[] = {
        {"overlapping ranges", {edit(0, 5, "a"), edit(3, 8, "b")}},
        {"insertion inside another range", {edit(6, 6, "x"), edit(2, 9, "")}},
        {"past the end", {edit(0, 1, "a"), edit(20, 99, "")}},
        {"start past the end", {edit(24, 24, "x")}},
        {"reversed range with text", {edit(5, 2, "x")}},
        {"text not UTF-8", {edit(0, 0, "\xc3")}},
    };
    for (const auto& c : cases) {
        Document d("hello world\nsecond line");
        d.set_clock(clock.clock());
        d.set_selection(caret(3));
        type(d, "abc");
        d.undo();
        auto history = d.undo_to_json();
        auto counter = d.change_counter();
        auto r = d.apply_remote_edits(c.edits);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(d.rope().to_string(), "hello world\nsecond line") << c.name;
        EXPECT_EQ(d.change_counter(), counter) << c.name;
        EXPECT_EQ(d.undo_to_json(), history) << c.name;
        EXPECT_EQ(ranges(d.selections()), (Ranges{{3, 3}})) << c.name;
    }
}

// Random user steps and remote batches: every step the rebase keeps must undo on the new text
// without a range fault, leaving valid selections.
TEST(RemoteEditsRandom, KeptStepsStayUndoable) {
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        // Inside, no step is lost, and Redo after Undo all the way gives the text back.
        const StepOverlap overlap = round % 2 ? StepOverlap::inside : StepOverlap::outside;
        ManualClock clock;
        Document d("the quick brown fox jumps over the lazy dog");
        d.set_clock(clock.clock());
        for (int i = 0; i < 12; ++i) {
            std::size_t n = d.len_chars().value;
            std::uniform_int_distribution<std::size_t> pos(0, n);
            std::size_t a = pos(rng), b = pos(rng);
            if (a > b) std::swap(a, b);
            if (rng() % 2) {
                clock.advance(2s);
                d.set_selection(sel(a, b));
                type(d, std::string(rng() % 3, 'u'), StepKind::other);
            } else {
                std::size_t c = pos(rng);
                std::vector<RemoteEdit> batch{edit(a, b, std::string(rng() % 3, 'r'))};
                if (c < a || c > b) batch.push_back(edit(c, c, "R"));
                const std::size_t steps = d.undo_stack().size();
                ASSERT_TRUE(d.apply_remote_edits(batch, overlap).ok());
                if (overlap == StepOverlap::inside) {
                    ASSERT_EQ(d.undo_stack().size(), steps);
                }
            }
        }
        const std::string last = d.rope().to_string();
        for (int guard = 0; guard < 100 && d.undo(); ++guard) {
        }
        for (const auto& s : d.selections()) ASSERT_LE(s.end(), d.len_chars());
        if (overlap == StepOverlap::outside) continue;
        while (d.redo()) {
        }
        EXPECT_EQ(d.rope().to_string(), last);
    }
}

}  // namespace
}  // namespace tavrik
