#include "core/document/color_spans.h"

#include <gtest/gtest.h>

#include "core/document/document.h"
#include "core/document/tests/edit_test_util.h"

namespace tavrik {
namespace {

using namespace tavrik::test;

TEST(ColorSpans, ContainsColorTags) {
    EXPECT_TRUE(contains_color_tags("a <FONT color=red>"));
    EXPECT_TRUE(contains_color_tags("</SPAN>"));
    EXPECT_TRUE(contains_color_tags("<spanner>"));
    EXPECT_FALSE(contains_color_tags(""));
    EXPECT_FALSE(contains_color_tags("< span>"));
}

TEST(ColorSpans, InCodeFence) {
    // Line:                     0      1     2      3      4       5    6
    Rope rope("```\n~~~\n````\nx\n```js\ny\n  ~~~~~\n");
    const bool expected[] = {true, true, true, false, true, true, true};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(in_code_fence(rope, LineIdx(i)), expected[i]) << i;
    // The fence opened on line 4 never closes ("~~~~~" differs), so past the end is inside.
    EXPECT_TRUE(in_code_fence(rope, LineIdx(7)));
    EXPECT_TRUE(in_code_fence(rope, LineIdx(40)));
    EXPECT_FALSE(in_code_fence(Rope("``\nx"), LineIdx(1)));
    EXPECT_TRUE(in_code_fence(Rope("\t```\nx"), LineIdx(1)));
    // Backticks with text behind open a block but never close one.
    EXPECT_TRUE(in_code_fence(Rope("```\n``` x\ny"), LineIdx(2)));
}

TEST(ColorSpans, MarkupPrefixChars) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"text", 0},         {"  - text", 4}, {"> - [x] text", 8}, {"> [!note]- Title", 11},
        {"[^1]: text", 6},   {"### text", 4}, {"12) text", 4},     {"-text", 0},
        {"####### text", 0}, {">text", 1},    {"> [!note", 2},     {"- [ ] [x] a", 10},
        {"   ", 3},          {"", 0},         {"é - x", 0},        {"> > a", 4},
    };
    for (const auto& [line, n] : cases) EXPECT_EQ(markup_prefix_chars(line), n) << line;
}

TEST(ColorSpans, LineSpansInCharacters) {
    Rope rope("ééé " + R + "x" + E + "\n```\n" + R + "y" + E + "\n```");
    auto spans = line_color_spans(rope, LineIdx(0));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].open_from.value, 4u);
    EXPECT_EQ(spans[0].open_to.value, 4 + R.size());
    EXPECT_EQ(spans[0].close_from.value, 5 + R.size());
    EXPECT_EQ(spans[0].close_to.value, 5 + R.size() + E.size());
    EXPECT_EQ(spans[0].open_text, R);
    EXPECT_EQ(spans[0].close_text, E);
    EXPECT_TRUE(line_color_spans(rope, LineIdx(2)).empty());
}

TEST(ColorSpanRepair, DeletesEmptyAndUnpairedTags) {
    // Two nested empty spans go in one repair.
    Document doc(R + R + "a" + E + E + " b");
    doc.set_selection(Selection::caret(CharIdx(2 * R.size() + 1)));
    doc.backspace(DeleteUnit::grapheme);
    EXPECT_EQ(doc.rope().to_string(), " b");
    EXPECT_EQ(render_marked(doc), "| b");

    // A lone closing tag goes only when unpaired tags are asked for.
    Document lone("x" + E + "yz");
    auto none = lone.repair_color_spans({TextChange{"", CharIdx(0), CharIdx(1)}}, false);
    EXPECT_FALSE(none);
    auto txn = lone.repair_color_spans({TextChange{"", CharIdx(0), CharIdx(1)}}, true);
    ASSERT_TRUE(txn);
    EXPECT_EQ(lone.rope().to_string(), "xyz");
    EXPECT_EQ(txn->inverse.front().text, E);

    // An opening style tag left without partner loses its tag, not its text.
    Document open(R + "abc");
    ASSERT_TRUE(open.repair_color_spans({TextChange{"", CharIdx(0), CharIdx(1)}}, true));
    EXPECT_EQ(open.rope().to_string(), "abc");

    // Lines not touched keep their empty spans; code blocks are never repaired.
    Document other("a\n" + R + E + "\n```\n" + R + E + "\n```");
    EXPECT_FALSE(other.repair_color_spans({TextChange{"", CharIdx(0), CharIdx(1)}}, true));
    CharIdx code_line = other.line_start(LineIdx(3));
    EXPECT_FALSE(other.repair_color_spans({TextChange{"", code_line, code_line + 1}}, true));
}

TEST(ColorSpanRepair, DeletedOpeningTagTakesItsClosingTag) {
    Document doc = marked_doc("«x" + R + "»ab" + E + " c");
    doc.delete_forward(DeleteUnit::grapheme);
    // The opening tag is put back by the span-keeping rewrite, so nothing is unpaired.
    EXPECT_EQ(render_marked(doc), "|" + R + "ab" + E + " c");
    // A plain range replacement that drops the opening tag leaves "</span>" unpaired.
    Document raw("x" + R + "ab" + E + " c");
    std::vector<TextChange> changes{TextChange{"", CharIdx(0), CharIdx(1 + R.size())}};
    raw.apply_edit(changes, {Selection::caret(CharIdx(0))}, StepKind::delete_);
    EXPECT_EQ(raw.rope().to_string(), "ab c");
    raw.undo();
    EXPECT_EQ(raw.rope().to_string(), "x" + R + "ab" + E + " c");
}

TEST(ColorSpanRepair, CaretInsideDeletedTagMoves) {
    Document doc("ab" + R + E + "cd");
    doc.set_selections(
        {Selection::caret(CharIdx(5)), Selection::caret(CharIdx(2 + R.size() + E.size() + 1))}, 0);
    ASSERT_TRUE(doc.repair_color_spans({TextChange{"", CharIdx(2), CharIdx(3)}}, false));
    EXPECT_EQ(render_marked(doc), "ab|c|d");
}

TEST(CachedParse, SharedUntilTheTextChanges) {
    Document doc("# a\n- b");
    auto first = doc.parsed();
    auto again = doc.parsed();
    EXPECT_EQ(first.get(), again.get());
    ASSERT_EQ(first->size(), 2u);
    EXPECT_EQ(first->at(0).kind, LineKind::Heading);

    doc.insert_text("x");
    auto edited = doc.parsed();
    EXPECT_NE(edited.get(), first.get());
    EXPECT_EQ(first->at(0).kind, LineKind::Heading);  // a holder keeps the old records
    EXPECT_EQ(edited->at(0).kind, LineKind::Plain);

    doc.undo();  // same text as before, but the counter moved
    auto undone = doc.parsed();
    EXPECT_NE(undone.get(), edited.get());
    EXPECT_EQ(undone->at(0).kind, LineKind::Heading);
}

}  // namespace
}  // namespace tavrik
