#include "core/markdown/line_scanners.h"
#include "core/markdown/spell_words.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/markdown/lines.h"

namespace tavrik {
namespace {

TEST(SplitLines, EveryTerminatorKind) {
    std::string_view text = "a\r\nb\rc\n";
    auto lines = markdown::split_lines(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (LineRange{0, 1}));
    EXPECT_EQ(lines[1], (LineRange{3, 4}));
    EXPECT_EQ(lines[2], (LineRange{5, 6}));
    EXPECT_EQ(lines[3], (LineRange{7, 7}));
    EXPECT_EQ(markdown::split_lines("").size(), 1u);
    EXPECT_EQ(markdown::split_lines("\r\r\n\n").size(), 4u);
    EXPECT_EQ(markdown::line_of(lines, 2), 0u);
    EXPECT_EQ(markdown::line_of(lines, 3), 1u);
    EXPECT_EQ(markdown::line_of(lines, 7), 3u);

    // Texts with only "\n" breaks: the same lines as with a "\r" break added at the end.
    for (std::string_view plain : {"", "\n", "a", "a\n", "\n\nb", "ab\ncd\n\nef"}) {
        std::string with_cr = std::string(plain) + "\r";
        auto expected = markdown::split_lines(with_cr);
        expected.pop_back();
        expected.back().end = std::min(expected.back().end, plain.size());
        EXPECT_EQ(markdown::split_lines(plain), expected) << plain;
    }
}

TEST(LinkReferenceRuns, StylesEachPart) {
    auto runs = link_reference_runs("[a]: dest title");
    ASSERT_TRUE(runs);
    std::vector<StyleRun> expected = {{0, 1, SYNTAX}, {1, 2, LINK}, {2, 4, SYNTAX},
                                      {4, 5, 0},      {5, 9, URL},  {9, 15, SYNTAX}};
    EXPECT_EQ(*runs, expected);

    auto empty_label = link_reference_runs("[]: x");
    ASSERT_TRUE(empty_label);
    EXPECT_EQ((*empty_label)[0], (StyleRun{0, 3, SYNTAX}));

    EXPECT_TRUE(link_reference_runs("   [a]: x"));
    EXPECT_FALSE(link_reference_runs("    [a]: x"));
    EXPECT_FALSE(link_reference_runs("\t[a]: x"));
    EXPECT_FALSE(link_reference_runs("[a] x"));
}

TEST(FenceOpener, BackticksRefuseBacktickInfo) {
    EXPECT_EQ(fence_opener("```json"), std::make_pair('`', std::size_t{3}));
    EXPECT_FALSE(fence_opener("```a`b"));
    EXPECT_EQ(fence_opener("~~~~a`b"), std::make_pair('~', std::size_t{4}));
    EXPECT_FALSE(fence_opener("``"));
    EXPECT_FALSE(fence_opener(" ```"));
}

TEST(CalloutHeader, ReadsKindFoldAndContent) {
    auto h = callout_header("> [!note]+ Title", 0);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->marker_start, 2u);
    EXPECT_EQ(h->fold, 0);
    EXPECT_EQ(h->content_start, 11u);
    EXPECT_EQ(h->kind, 0);

    EXPECT_FALSE(callout_header("> > [!tip] x", 0));
    auto tip = callout_header("> > [!tip] x", 1);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->kind, 4);
    EXPECT_EQ(tip->fold, 2);

    auto folded = callout_header(">[!WARNING]- x", 0);
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->kind, 7);
    EXPECT_EQ(folded->fold, 1);

    EXPECT_FALSE(callout_header("> [! note]", 0));
    EXPECT_FALSE(callout_header("> [!]", 0));
    EXPECT_FALSE(callout_header("> [!note", 0));
}

TEST(ParseListPrefix, MarkersAndTaskBoxes) {
    auto p = parse_list_prefix("  - [ ] buy");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->indent, "  ");
    EXPECT_EQ(p->marker, "- ");
    EXPECT_EQ(p->task, TaskState::Unchecked);
    EXPECT_EQ(p->content_start, 8u);

    EXPECT_FALSE(parse_list_prefix("1234567890. x"));
    auto nine = parse_list_prefix("123456789) x");
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->marker, "123456789) ");
    EXPECT_FALSE(parse_list_prefix("-"));
    EXPECT_FALSE(parse_list_prefix("-x"));
    EXPECT_FALSE(parse_list_prefix("12"));
    EXPECT_FALSE(parse_list_prefix("   "));

    auto quote = parse_list_prefix(">");
    ASSERT_TRUE(quote);
    EXPECT_EQ(quote->marker, "> ");
    EXPECT_EQ(quote->content_start, 1u);
    EXPECT_FALSE(parse_list_prefix(">x"));
    auto quote_box = parse_list_prefix("> [ ] x");
    ASSERT_TRUE(quote_box);
    EXPECT_FALSE(quote_box->task);

    auto done = parse_list_prefix("- [x]");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->task, TaskState::Checked);
    EXPECT_EQ(done->content_start, 5u);
    auto upper = parse_list_prefix("*\t[X] y");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->marker, "*\t");
    EXPECT_EQ(upper->task, TaskState::Checked);
    EXPECT_EQ(upper->content_start, 6u);
}

TEST(SpellWords, CodeChunksAndCheckableWords) {
    struct Case {
        const char* word;
        bool code;
        bool plain;
    };
    const Case cases[] = {
        {"a.b", true, true},       {"end.", false, true},   {"file.txt", true, true},
        {"e.g", true, true},       {"a_b", true, true},     {"x@y", true, true},
        {"Hello", false, true},    {"HeLLo", false, false}, {"x", false, false},
        {"WORD", false, false},    {"iPhone", false, false}, {"b2b", false, false},
        {"naïve", false, true},    {"Ärger", false, true},  {"123", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(skip_spell_chunk(c.word), c.code) << c.word;
        EXPECT_EQ(is_checkable_word(c.word), c.plain) << c.word;
    }
}

}  // namespace
}  // namespace tavrik
