#include "core/document/rewrite_range.h"

#include <gtest/gtest.h>

#include <random>

#include "core/document/edit_text.h"

#include "core/document/tests/doc_test_util.h"

namespace tavrik {
namespace {

using test::ManualClock;

CaretRule at(std::size_t n) {
    return [n](const Rope&) { return CharIdx(n); };
}

TEST(RewriteRange, RecordsOnlyTheDifference) {
    struct Case {
        const char* text;
        std::size_t start, end;
        const char* replacement;
        TextChange change;
        const char* result;
    };
    const Case cases[] = {
        {"abcdef", 0, 6, "abXdef", {"X", CharIdx(2), CharIdx(3)}, "abXdef"},     // middle
        {"abcdef", 0, 6, "abcdefgh", {"gh", CharIdx(6), CharIdx(6)}, "abcdefgh"}, // suffix grows
        {"abcdef", 0, 6, "Zabcdef", {"Z", CharIdx(0), CharIdx(0)}, "Zabcdef"},    // prefix grows
        {"aaaa", 0, 4, "aa", {"", CharIdx(2), CharIdx(4)}, "aa"},                 // prefix and suffix never overlap
        {"xé|y", 1, 3, "éé|", {"é", CharIdx(2), CharIdx(2)}, "xéé|y"},
        {"a\nb", 0, 3, "a\r\nc", {"c", CharIdx(2), CharIdx(3)}, "a\nc"},         // CRLF written as LF
        // Characters that share their first or last bytes are still replaced whole.
        {"a\u00e9", 0, 2, "a\u00e8", {"\u00e8", CharIdx(1), CharIdx(2)}, "a\u00e8"},
        {"\u00e9a", 0, 2, "\u00e8a", {"\u00e8", CharIdx(0), CharIdx(1)}, "\u00e8a"},
        {"\u00e9", 0, 1, "\u0169", {"\u0169", CharIdx(0), CharIdx(1)}, "\u0169"},
        {"x\u00e9\u00e9y", 1, 3, "\u00e9", {"", CharIdx(2), CharIdx(3)}, "x\u00e9y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Document doc(c.text);
        rewrite_range(doc, CharIdx(c.start), CharIdx(c.end), c.replacement, StepKind::other, at(1));
        EXPECT_EQ(doc.rope().to_string(), c.result);
        ASSERT_EQ(doc.undo_stack().size(), 1u);
        EXPECT_EQ(doc.undo_stack()[0].txns[0].changes, std::vector<TextChange>{c.change});
        EXPECT_EQ(doc.selections().size(), 1u);
        EXPECT_EQ(doc.selections()[0].head, CharIdx(1));
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.rope().to_string(), c.text);
    }
}

// Against the definition over characters: the longest common prefix, then the longest common
// suffix of what remains.
TEST(RewriteRange, RandomTextsMatchTheCharacterDefinition) {
    const char32_t alphabet[] = {U'a', U'b', 0xE9, 0xE8, 0x169, 0x4E2D, 0x1F600, U'\n'};
    std::mt19937 rng(9);
    auto random_text = [&] {
        std::u32string t;
        for (int k = rng() % 8; k > 0; --k) t += alphabet[rng() % std::size(alphabet)];
        return t;
    };
    for (int round = 0; round < 2000; ++round) {
        const std::u32string old_chars = random_text(), new_chars = random_text();
        std::size_t p = 0, s = 0;
        const std::size_t limit = std::min(old_chars.size(), new_chars.size());
        while (p < limit && old_chars[p] == new_chars[p]) ++p;
        while (s < limit - p && old_chars[old_chars.size() - 1 - s] == new_chars[new_chars.size() - 1 - s]) ++s;
        Document doc("<" + to_utf8(old_chars) + ">");
        rewrite_range(doc, CharIdx(1), CharIdx(1 + old_chars.size()), to_utf8(new_chars), StepKind::other, at(0));
        EXPECT_EQ(doc.rope().to_string(), "<" + to_utf8(new_chars) + ">");
        if (old_chars == new_chars) {
            EXPECT_TRUE(doc.undo_stack().empty());
            continue;
        }
        const TextChange want{to_utf8(new_chars.substr(p, new_chars.size() - s - p)), CharIdx(1 + p),
                              CharIdx(1 + old_chars.size() - s)};
        ASSERT_EQ(doc.undo_stack().size(), 1u);
        EXPECT_EQ(doc.undo_stack()[0].txns[0].changes, std::vector<TextChange>{want});
    }
}

TEST(RewriteRange, UnchangedTextOnlyPlacesTheCaret) {
    Document doc("abc");
    doc.set_selections({test::sel(0, 1), test::caret(3)}, 1);
    const auto version = doc.change_counter();
    rewrite_range(doc, CharIdx(0), CharIdx(3), "abc", StepKind::other, at(2));
    EXPECT_EQ(doc.change_counter(), version);
    EXPECT_TRUE(doc.undo_stack().empty());
    ASSERT_EQ(doc.selections().size(), 1u);
    EXPECT_EQ(doc.selections()[0].head, CharIdx(2));
}

TEST(RewriteRange, CaretRuleReadsTheNewText) {
    Document doc("one\ntwo");
    rewrite_range(doc, CharIdx(0), CharIdx(3), "a\nb\nc", StepKind::other,
                  [](const Rope& r) { return r.line_to_char(LineIdx(2)); });
    EXPECT_EQ(doc.selections()[0].head, CharIdx(4));
}

TEST(RewriteRange, JoinsTypingAndTheFlaggedNextEdit) {
    ManualClock clock;
    Document doc("ab");
    doc.set_clock(clock.clock());
    doc.set_selection(test::caret(2));
    rewrite_range(doc, CharIdx(2), CharIdx(2), "c", StepKind::insert, at(3));
    clock.advance(std::chrono::milliseconds(100));
    rewrite_range(doc, CharIdx(3), CharIdx(3), "d", StepKind::insert, at(4));
    EXPECT_EQ(doc.undo_stack().size(), 1u);
    // Kind other never joins on its own, but does when flagged.
    rewrite_range(doc, CharIdx(0), CharIdx(4), "ABcd", StepKind::other, at(4));
    EXPECT_EQ(doc.undo_stack().size(), 2u);
    doc.set_join_next_edit(true);
    rewrite_range(doc, CharIdx(0), CharIdx(4), "xBcd", StepKind::other, at(4));
    EXPECT_EQ(doc.undo_stack().size(), 2u);
    EXPECT_FALSE(DocumentTestAccess::joins_next_edit(doc));
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "abcd");
}

TEST(RewriteRange, KeepsTheLineEndingsOfACrlfNote) {
    Document doc("| a |\r\n| - |\r\n| 1 |\r\nend");
    rewrite_range(doc, CharIdx(0), CharIdx(19), "| a |\n| - |\n| 12 |", StepKind::other, at(0));
    EXPECT_EQ(doc.rope().to_string(), "| a |\r\n| - |\r\n| 12 |\r\nend");
    ASSERT_EQ(doc.undo_stack().size(), 1u);
    EXPECT_EQ(doc.undo_stack()[0].txns[0].changes,
              (std::vector<TextChange>{TextChange{"2", CharIdx(17), CharIdx(17)}}));
}

TEST(RewriteRange, NothingToChangeStillConsumesTheJoinFlag) {
    Document doc("abc");
    ASSERT_TRUE(doc.replace_range(CharIdx(0), CharIdx(1), "x").ok());
    ASSERT_TRUE(doc.undo());
    doc.set_join_next_edit(true);
    rewrite_range(doc, CharIdx(0), CharIdx(3), "abc", StepKind::other, at(2));
    EXPECT_FALSE(DocumentTestAccess::joins_next_edit(doc));
    EXPECT_EQ(doc.redo_stack().size(), 1u);
    EXPECT_EQ(doc.selections()[0].head, CharIdx(2));
}

TEST(RewriteRange, ColourSpanRepairByKind) {
    const std::string text = "a <span style=\"color:red\">b</SPAN> c";
    // A removed closing tag in capitals repairs strictly, for insert and delete alike.
    for (StepKind kind : {StepKind::insert, StepKind::delete_}) {
        Document doc(text);
        rewrite_range(doc, CharIdx(27), CharIdx(34), "", kind, at(27));
        ASSERT_EQ(doc.undo_stack().size(), 1u);
        EXPECT_EQ(doc.undo_stack()[0].txns.size(), 2u);
        EXPECT_EQ(doc.rope().to_string(), "a b c");
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.rope().to_string(), text);
    }
    Document other(text);
    rewrite_range(other, CharIdx(27), CharIdx(34), "", StepKind::other, at(27));
    EXPECT_EQ(other.undo_stack()[0].txns.size(), 1u);
    // A delete without tags empties the span and repairs it non-strictly.
    Document del(text);
    rewrite_range(del, CharIdx(26), CharIdx(27), "", StepKind::delete_, at(26));
    EXPECT_EQ(del.rope().to_string(), "a  c");
}

}  // namespace
}  // namespace tavrik
