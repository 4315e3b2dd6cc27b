#include "core/document/document.h"

#include <gtest/gtest.h>

#include <random>

#include "core/document/tests/doc_test_util.h"

namespace tavrik {
namespace {

using namespace tavrik::test;
using namespace std::chrono_literals;

TEST(DocumentNew, LineEndingLinesAndCaret) {
    struct Case {
        const char* text;
        const char* line_ending;
        std::size_t lines;
    };
    const Case cases[] = {
        {"", "\n", 1},       {"a\nb\nc\r\nd\ne", "\r\n", 5}, {"a\rb\rc", "\n", 3}, {"a\n", "\n", 2},
        {"\r\n", "\r\n", 2},
    };
    for (const auto& c : cases) {
        Document doc(c.text);
        EXPECT_EQ(doc.line_ending(), c.line_ending) << c.text;
        EXPECT_EQ(doc.rope().len_lines(), c.lines) << c.text;
        EXPECT_EQ(ranges(doc.selections()), (Ranges{{0, 0}})) << c.text;
        EXPECT_EQ(doc.primary(), 0u);
        EXPECT_EQ(doc.change_counter(), 0u);
        EXPECT_TRUE(doc.undo_stack().empty());
        EXPECT_TRUE(doc.redo_stack().empty());
        EXPECT_FALSE(DocumentTestAccess::joins_next_edit(doc));
    }
    Document doc("a\r\nb");
    EXPECT_EQ(doc.line_start(LineIdx(1)).value, 3u);
    EXPECT_EQ(doc.line_content_end(LineIdx(0)).value, 1u);
    EXPECT_EQ(doc.line_content_end(LineIdx(1)).value, 4u);
}

TEST(Selections, SetSortsAndMerges) {
    struct Case {
        const char* name;
        std::vector<Selection> given;
        std::size_t primary;
        Ranges want;
        std::size_t want_primary;
    };
    const Case cases[] = {
        {"overlapping merge", {sel(0, 5), sel(3, 8)}, 1, {{0, 8}}, 0},
        {"touching ranges stay apart", {sel(0, 5), sel(5, 9)}, 0, {{0, 5}, {5, 9}}, 0},
        {"caret touching a range is swallowed", {sel(0, 5), caret(5)}, 1, {{0, 5}}, 0},
        {"earlier selection decides direction", {sel(9, 4), sel(2, 6)}, 0, {{2, 9}}, 0},
        {"caret then backward range", {caret(4), sel(8, 4)}, 0, {{4, 8}}, 0},
        {"backward first stays backward", {sel(6, 2), sel(4, 9)}, 1, {{9, 2}}, 0},
        {"two carets become one", {caret(3), caret(3)}, 1, {{3, 3}}, 0},
        {"primary follows its head after sorting", {sel(6, 8), sel(0, 2)}, 0, {{0, 2}, {6, 8}}, 1},
        {"positions are clamped", {sel(2, 40), caret(50)}, 0, {{2, 10}}, 0},
        {"primary index is clamped", {caret(1), caret(7)}, 9, {{1, 1}, {7, 7}}, 1},
    };
    for (const auto& c : cases) {
        Document doc("0123456789");
        doc.set_selections(c.given, c.primary);
        EXPECT_EQ(ranges(doc.selections()), c.want) << c.name;
        EXPECT_EQ(doc.primary(), c.want_primary) << c.name;
    }
}

TEST(Selections, OtherSetters) {
    Document doc("0123456789");
    doc.set_selection(sel(2, 20));
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{2, 10}}));

    doc.set_selections({}, 0);  // ignored
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{2, 10}}));

    doc.set_selection(caret(1));
    doc.add_selection(caret(5));
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{1, 1}, {5, 5}}));
    EXPECT_EQ(doc.primary(), 1u);
    doc.add_selection(sel(0, 3));  // swallows the caret at 1
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{0, 3}, {5, 5}}));
    EXPECT_EQ(doc.primary(), 0u);

    doc.set_primary_selection(sel(4, 7));  // now covers the caret at 5
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{4, 7}}));

    Selection with_goal{CharIdx(2), CharIdx(2), 14.5f};
    doc.set_selection(with_goal);
    EXPECT_EQ(doc.selections()[0].goal_x, 14.5f);

    Document empty("");
    empty.select_all();
    EXPECT_EQ(ranges(empty.selections()), (Ranges{{0, 0}}));
    doc.select_all();
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{0, 10}}));
}

TEST(Selections, MoveCursors) {
    struct Step {
        bool forward;
        bool extend;
        Ranges want;
    };
    struct Case {
        const char* name;
        const char* text;
        std::vector<Selection> start;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"right collapses to the end", "0123456789", {sel(2, 7)}, {{true, false, {{7, 7}}}}},
        {"left collapses to the start", "0123456789", {sel(7, 2)}, {{false, false, {{2, 2}}}}},
        {"crlf is one step",
         "a\r\nb",
         {caret(1)},
         {{true, false, {{3, 3}}}, {false, false, {{1, 1}}}}},
        {"shift left at 0", "abc", {caret(0)}, {{false, true, {{0, 0}}}}},
        {"caret at the end stays", "abc", {caret(3)}, {{true, false, {{3, 3}}}}},
        {"shift right twice then left",
         "0123456789",
         {caret(3)},
         {{true, true, {{3, 4}}}, {true, true, {{3, 5}}}, {false, false, {{3, 3}}}}},
        {"accented letter is one step", "e\xcc\x81x", {caret(0)}, {{true, false, {{2, 2}}}}},
        {"carets meeting merge",
         "abcd",
         {caret(1), caret(2)},
         {{false, false, {{0, 0}, {1, 1}}}, {false, false, {{0, 0}}}}},
    };
    for (const auto& c : cases) {
        Document doc(c.text);
        doc.set_selections(c.start, 0);
        for (const auto& s : c.steps) {
            doc.move_cursors(s.forward, s.extend);
            EXPECT_EQ(ranges(doc.selections()), s.want) << c.name;
        }
    }
    Document doc("abc");
    doc.set_selection(Selection{CharIdx(1), CharIdx(1), 3.0f});
    doc.move_cursors(true, false);
    EXPECT_FALSE(doc.selections()[0].goal_x.has_value());
}

TEST(Selections, SelectedTextJoinsWithLineEnding) {
    Document doc("ab\r\ncd");
    doc.set_selections({sel(0, 2), caret(3), sel(4, 6)}, 0);
    EXPECT_EQ(doc.selected_text(), "ab\r\ncd");
    doc.set_selection(caret(1));
    EXPECT_EQ(doc.selected_text(), "");
    Document lf("ab\ncd");
    lf.set_selections({sel(0, 2), sel(3, 5)}, 0);
    EXPECT_EQ(lf.selected_text(), "ab\ncd");
}

TEST(ChangeLists, ApplyReturnsInverseAndCounts) {
    Document doc("abcdef");
    auto inverse = doc.apply_changes(
        {TextChange{"X", CharIdx(1), CharIdx(2)}, TextChange{"YZ", CharIdx(4), CharIdx(4)}});
    EXPECT_EQ(doc.rope().to_string(), "aXcdYZef");
    EXPECT_EQ(inverse, (std::vector<TextChange>{{"b", CharIdx(1), CharIdx(2)},
                                                {"", CharIdx(4), CharIdx(6)}}));
    EXPECT_EQ(doc.change_counter(), 1u);
    EXPECT_TRUE(doc.undo_stack().empty());

    auto back = doc.apply_changes(inverse);
    EXPECT_EQ(doc.rope().to_string(), "abcdef");
    EXPECT_EQ(back, (std::vector<TextChange>{{"X", CharIdx(1), CharIdx(2)},
                                             {"YZ", CharIdx(4), CharIdx(4)}}));

    EXPECT_TRUE(doc.apply_changes({}).empty());
    EXPECT_EQ(doc.rope().to_string(), "abcdef");
    EXPECT_EQ(doc.change_counter(), 3u);

    // Multi-byte text counts characters, not bytes.
    Document wide("\xc3\xa9t\xc3\xa9");
    auto inv = wide.apply_changes({TextChange{"\xe2\x82\xac\xe2\x82\xac", CharIdx(0), CharIdx(1)}});
    EXPECT_EQ(inv, (std::vector<TextChange>{{"\xc3\xa9", CharIdx(0), CharIdx(2)}}));
}

TEST(ChangeLists, CarryRules) {
    const std::vector<TextChange> insert_at_3{{"xy", CharIdx(3), CharIdx(3)}};
    const std::vector<TextChange> replace_2_5{{"Q", CharIdx(2), CharIdx(5)}};
    struct Case {
        const char* name;
        const std::vector<TextChange>* changes;
        std::size_t pos;
        std::size_t start_rule;
        std::size_t end_rule;
    };
    const Case cases[] = {
        {"before an insertion", &insert_at_3, 2, 2, 2},
        {"at an insertion", &insert_at_3, 3, 5, 3},
        {"after an insertion", &insert_at_3, 4, 6, 6},
        {"at a replaced range's start", &replace_2_5, 2, 2, 2},
        {"inside a replaced range", &replace_2_5, 4, 2, 2},
        {"at a replaced range's end", &replace_2_5, 5, 3, 3},
        {"after a replaced range", &replace_2_5, 9, 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(carry_start(CharIdx(c.pos), *c.changes).value, c.start_rule) << c.name;
        EXPECT_EQ(carry_end(CharIdx(c.pos), *c.changes).value, c.end_rule) << c.name;
    }
    // A range keeps text inserted at its edges outside it; an empty range uses the end rule.
    const std::vector<TextChange> edges{{"<", CharIdx(2), CharIdx(2)},
                                        {">", CharIdx(5), CharIdx(5)}};
    EXPECT_EQ(map_range_through_changes(CharIdx(2), CharIdx(5), edges),
              (std::pair{CharIdx(3), CharIdx(6)}));
    EXPECT_EQ(map_range_through_changes(CharIdx(2), CharIdx(2), edges),
              (std::pair{CharIdx(2), CharIdx(2)}));

    std::vector<Selection> old{Selection{CharIdx(1), CharIdx(4), 2.0f}, caret(6)};
    auto carried = carry_selections(old, replace_2_5);
    EXPECT_EQ(ranges(carried), (Ranges{{1, 2}, {4, 4}}));
    EXPECT_FALSE(carried[0].goal_x.has_value());
    auto settled = settle_selections({std::nullopt, caret(0)}, old, replace_2_5);
    EXPECT_EQ(ranges(settled), (Ranges{{1, 2}, {0, 0}}));
}

TEST(ChangeLists, NormalizeNewlines) {
    struct Case {
        const char* doc_text;
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"a\r\nb", "x\r\ny", "x\r\ny"},     {"a\nb", "x\r\ny", "x\ny"},
        {"a\r\nb", "x\ry", "x\ry"},         {"a\nb", "x\ry", "x\ry"},
        {"a\r\nb", "x\ny\n", "x\r\ny\r\n"}, {"", "\r\n\r\n", "\n\n"},
    };
    for (const auto& c : cases) {
        Document doc(c.doc_text);
        EXPECT_EQ(normalize_newlines(doc, c.text), c.want) << c.text;
    }
}

class EditCommits : public ::testing::Test {
protected:
    void SetUp() override { doc.set_clock(clock.clock()); }
    ManualClock clock;
    Document doc{""};
};

TEST_F(EditCommits, JoinWindow) {
    struct Action {
        enum { type, backspace, wait, click, paste } what;
        std::string text = {};
    };
    struct Case {
        const char* name;
        std::vector<Action> actions;
        std::size_t steps;
    };
    const Case cases[] = {
        {"typing within the window is one step",
         {{Action::type, "a"},
          {Action::wait},
          {Action::type, "b"},
          {Action::wait},
          {Action::type, "c"}},
         1},
        {"a pause of a second splits",
         {{Action::type, "a"}, {Action::wait}, {Action::wait}, {Action::wait}, {Action::type, "b"}},
         2},
        {"typing then deleting splits",
         {{Action::type, "a"}, {Action::type, "b"}, {Action::backspace}},
         2},
        {"deleting joins deleting",
         {{Action::type, "abc"}, {Action::backspace}, {Action::backspace}},
         2},
        {"a click elsewhere splits",
         {{Action::type, "a"}, {Action::click}, {Action::type, "b"}},
         2},
        {"pastes never join", {{Action::paste, "x\ny"}, {Action::paste, "z\nw"}}, 2},
    };
    for (const auto& c : cases) {
        Document d("");
        d.set_clock(clock.clock());
        for (const auto& a : c.actions) {
            switch (a.what) {
                case Action::type:
                    type(d, a.text);
                    break;
                case Action::backspace:
                    backspace(d);
                    break;
                case Action::wait:
                    clock.advance(400ms);
                    break;
                case Action::click:
                    d.set_selection(caret(0));
                    break;
                case Action::paste:
                    type(d, a.text, StepKind::other);
                    break;
            }
        }
        EXPECT_EQ(d.undo_stack().size(), c.steps) << c.name;
    }
}

TEST_F(EditCommits, UndoRemovesAJoinedRunAndRedoBringsItBack) {
    type(doc, "a");
    type(doc, "b");
    type(doc, "c");
    ASSERT_EQ(doc.undo_stack().size(), 1u);
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "");
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{0, 0}}));
    EXPECT_FALSE(doc.undo());
    EXPECT_TRUE(doc.redo());
    EXPECT_EQ(doc.rope().to_string(), "abc");
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{3, 3}}));
    EXPECT_FALSE(doc.redo());

    doc.undo();
    type(doc, "z");
    EXPECT_TRUE(doc.redo_stack().empty());
    EXPECT_EQ(doc.rope().to_string(), "z");
}

TEST_F(EditCommits, UndoAndRedoKeepByteTotals) {
    type(doc, "hello");
    clock.advance(2s);
    type(doc, " world", StepKind::other);
    EXPECT_EQ(DocumentTestAccess::undo_bytes(doc), 11u);
    doc.undo();
    EXPECT_EQ(DocumentTestAccess::undo_bytes(doc), 5u);
    doc.undo();
    EXPECT_EQ(DocumentTestAccess::undo_bytes(doc), 0u);
    doc.redo();
    doc.redo();
    EXPECT_EQ(DocumentTestAccess::undo_bytes(doc), 11u);
    EXPECT_EQ(doc.rope().to_string(), "hello world");
}

TEST_F(EditCommits, JoinFlagJoinsAnyKindOnce) {
    type(doc, "a");
    clock.advance(10s);
    doc.set_join_next_edit(true);
    type(doc, "\n", StepKind::other);
    EXPECT_EQ(doc.undo_stack().size(), 1u);
    EXPECT_FALSE(DocumentTestAccess::joins_next_edit(doc));
    clock.advance(10s);
    type(doc, "b", StepKind::other);
    EXPECT_EQ(doc.undo_stack().size(), 2u);

    // The flag still needs the selections to line up.
    doc.set_join_next_edit(true);
    doc.set_selection(caret(0));
    type(doc, "c", StepKind::other);
    EXPECT_EQ(doc.undo_stack().size(), 3u);
}

TEST_F(EditCommits, EmptyEditChangesNothingButClearsTheFlag) {
    type(doc, "abc");
    doc.set_join_next_edit(true);
    auto counter = doc.change_counter();
    doc.apply_edit({}, {caret(0)}, StepKind::other);
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{3, 3}}));
    EXPECT_FALSE(DocumentTestAccess::joins_next_edit(doc));
    EXPECT_EQ(doc.change_counter(), counter);
    EXPECT_EQ(doc.undo_stack().size(), 1u);
}

TEST_F(EditCommits, ClockGoingBackwardsCountsAsNoTime) {
    type(doc, "a");
    clock.advance(-5s);
    type(doc, "b");
    EXPECT_EQ(doc.undo_stack().size(), 1u);
}

TEST_F(EditCommits, StepLimitDropsTheOldest) {
    for (int i = 0; i < 1001; ++i) {
        type(doc, std::string(1, static_cast<char>('a' + i % 26)), StepKind::other);
    }
    ASSERT_EQ(doc.undo_stack().size(), 1000u);
    EXPECT_EQ(doc.undo_stack().front().txns[0].changes[0].text, "b");  // step 0 ("a") is gone
    EXPECT_EQ(DocumentTestAccess::undo_bytes(doc), 1000u);  // one byte typed, nothing removed, per step
}

TEST_F(EditCommits, ByteLimitKeepsTheNewestStep) {
    std::string big(20 * 1024 * 1024, 'x');
    type(doc, big, StepKind::other);
    ASSERT_EQ(doc.undo_stack().size(), 1u);
    EXPECT_EQ(DocumentTestAccess::undo_bytes(doc), big.size());
    type(doc, "y", StepKind::other);
    ASSERT_EQ(doc.undo_stack().size(), 1u);
    EXPECT_EQ(doc.undo_stack()[0].txns[0].changes[0].text, "y");
    EXPECT_EQ(DocumentTestAccess::undo_bytes(doc), 1u);
}

// Random multi-selection edits of every kind, some joined: undoing each step must bring back
// exactly the text before it, and redoing everything the final text.
TEST(EditCommitsRandom, UndoAndRedoRetraceEveryStep) {
    std::mt19937 rng(11);
    const char* inserts[] = {"", "a", "\xc3\xa9", "\r\n", "\n", "xyz", "\r", "\xf0\x9f\x98\x80"};
    for (int round = 0; round < 30; ++round) {
        ManualClock clock;
        Document doc("start\r\ntext \xe2\x82\xac here\n");
        doc.set_clock(clock.clock());
        std::vector<std::string> before_step;
        for (int i = 0; i < 60; ++i) {
            std::size_t n = doc.len_chars().value;
            std::uniform_int_distribution<std::size_t> pos(0, n);
            std::vector<Selection> sels;
            for (int k = 0, count = 1 + static_cast<int>(rng() % 3); k < count; ++k) {
                sels.push_back(sel(pos(rng), pos(rng)));
            }
            doc.set_selections(sels, 0);
            clock.advance(std::chrono::milliseconds(rng() % 1200));
            std::string text = doc.rope().to_string();
            std::size_t steps = doc.undo_stack().size();
            type(doc, inserts[rng() % std::size(inserts)], static_cast<StepKind>(rng() % 3));
            if (doc.undo_stack().size() > steps) before_step.push_back(text);
        }
        std::string final_text = doc.rope().to_string();
        ASSERT_EQ(doc.undo_stack().size(), before_step.size());
        for (std::size_t i = before_step.size(); i-- > 0;) {
            ASSERT_TRUE(doc.undo());
            ASSERT_EQ(doc.rope().to_string(), before_step[i]) << "round " << round << " step " << i;
            for (const auto& s : doc.selections()) ASSERT_LE(s.end(), doc.len_chars());
        }
        while (doc.redo()) {
        }
        EXPECT_EQ(doc.rope().to_string(), final_text) << "round " << round;
    }
}

TEST(ReplaceRange, KeepsSelectionsAndSkipsNoChange) {
    Document doc("hello world");
    doc.set_selections({caret(2), caret(8)}, 0);
    ASSERT_TRUE(doc.replace_range(CharIdx(0), CharIdx(5), "hello").ok());
    EXPECT_TRUE(doc.undo_stack().empty());

    ASSERT_TRUE(doc.replace_range(CharIdx(0), CharIdx(5), "hi").ok());
    EXPECT_EQ(doc.rope().to_string(), "hi world");
    EXPECT_EQ(ranges(doc.selections()), (Ranges{{0, 0}, {5, 5}}));
    ASSERT_EQ(doc.undo_stack().size(), 1u);
    EXPECT_EQ(doc.undo_stack()[0].kind, StepKind::other);

    doc.undo();
    EXPECT_EQ(doc.rope().to_string(), "hello world");
}

TEST(ReplaceRange, WritesTheNoteLineEnding) {
    Document doc("a\r\nb");
    ASSERT_TRUE(doc.replace_range(CharIdx(4), CharIdx(4), "\nc\r\n").ok());
    EXPECT_EQ(doc.rope().to_string(), "a\r\nb\r\nc\r\n");
}

TEST(ReplaceRange, RefusesRangesOutsideTheText) {
    struct Case {
        std::size_t from;
        std::size_t to;
    };
    for (auto c : {Case{0, 6}, Case{3, 2}, Case{7, 9}}) {
        Document doc("hello");
        auto r = doc.replace_range(CharIdx(c.from), CharIdx(c.to), "x");
        ASSERT_FALSE(r.ok()) << c.from << ".." << c.to;
        EXPECT_NE(r.error().find("outside the text"), std::string::npos);
        EXPECT_EQ(doc.rope().to_string(), "hello");
        EXPECT_TRUE(doc.undo_stack().empty());
        EXPECT_EQ(doc.change_counter(), 0u);
    }
    Document doc("hello");
    EXPECT_FALSE(doc.replace_range(CharIdx(0), CharIdx(1), "\xff").ok());
    EXPECT_EQ(doc.rope().to_string(), "hello");
}

}  // namespace
}  // namespace tavrik
