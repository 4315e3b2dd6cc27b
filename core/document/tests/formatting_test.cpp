#include <gtest/gtest.h>

#include "core/document/document.h"
#include "core/document/format_segments.h"
#include "core/document/inline_marks.h"
#include "core/document/tests/edit_test_util.h"

namespace tavrik {
namespace {

using namespace tavrik::test;
using marks::InlineMark;

FormatSegment cursor_in(const std::string& text, std::size_t at) {
    return FormatSegment{text, 0, at, at};
}

TEST(InlineMarks, FindMarks) {
    struct Case {
        const char* text;
        const char* marker;
        std::vector<InlineMark> marks;
    };
    const Case cases[] = {
        {"*a*", "*", {{0, 1, 2, 3}}},
        {"_a_", "*", {{0, 1, 2, 3}}},
        {"***a***", "**", {{1, 3, 4, 6}}},
        {"__a__", "**", {}},
        {"~~a~~", "~~", {{0, 2, 3, 5}}},
        {"``a``", "`", {{0, 2, 3, 5}}},
        {"==a==", "==", {{0, 2, 3, 5}}},
        {"== a==", "==", {}},
        {"==a ==", "==", {}},
        {"====", "==", {}},
        {"==a ==b==", "==", {{0, 2, 7, 9}}},
        {"`==a==`", "==", {}},
        {"_a_", "_", {}},
        {"é *a*", "*", {{2, 3, 4, 5}}},
        {"a ~b~ c", "~~", {{2, 3, 4, 5}}},
        {"plain words", "*", {}},
        {"plain words", "`", {}},
        {"", "**", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(marks::find_marks(c.text, c.marker), c.marks) << c.text;
    auto triple = marks::find_marks("***a***", "*");
    EXPECT_NE(std::find(triple.begin(), triple.end(), InlineMark{0, 1, 6, 7}), triple.end());
}

TEST(InlineMarks, EnclosingMarkAndEmptyPairs) {
    EXPECT_TRUE(marks::enclosing_mark(cursor_in("**ab**", 2), "**"));
    EXPECT_FALSE(marks::enclosing_mark(cursor_in("**ab**", 0), "**"));
    EXPECT_FALSE(marks::enclosing_mark(cursor_in("**ab**", 6), "**"));
    auto inner = marks::enclosing_mark(cursor_in("*a *b* c*", 4), "*");
    ASSERT_TRUE(inner);
    EXPECT_EQ(*inner, (InlineMark{3, 4, 5, 6}));

    struct Case {
        const char* text;
        std::size_t at;
        const char* marker;
        bool empty_pair;
    };
    const Case cases[] = {
        {"******", 3, "*", true},     {"******", 3, "**", true}, {"****", 2, "**", true},
        {"****", 2, "*", false},      {"**", 1, "*", true},      {"**", 1, "**", false},
        {"~~~~", 2, "~~", true},      {"~~~", 2, "~~", false},   {"====", 2, "==", true},
        {"********", 4, "**", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(marks::is_empty_marker_pair(cursor_in(c.text, c.at), c.marker), c.empty_pair)
            << c.text << " " << c.marker;
    }
}

TEST(FormatSegments, CutsSelectionsIntoPieces) {
    auto segments = [](const std::string& marked) {
        Marked m = parse_marked(marked);
        Document doc(m.text);
        auto parse = doc.parsed();
        std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
        for (const auto& s :
             format_segments(doc.rope(), *parse, m.selections[0].anchor, m.selections[0].head))
            out.emplace_back(s.line_start + s.start, s.line_start + s.end);
        return out;
    };
    using Pieces = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    EXPECT_EQ(segments("a«b\n»c"), (Pieces{{1, 2}}));
    EXPECT_EQ(segments("«- [ ] item»"), (Pieces{{6, 10}}));
    EXPECT_EQ(segments("a« b »c"), (Pieces{{2, 3}}));
    EXPECT_EQ(segments("a«  »c"), (Pieces{{1, 3}}));
    EXPECT_EQ(segments("-| item"), (Pieces{{2, 2}}));
    EXPECT_EQ(segments(R"(\| h \| i \|
\|---\|---\|
«\| a \| b \|»)"),
              (Pieces{{22, 23}, {26, 27}}));
    EXPECT_EQ(segments("«a\n```\nb\n```\nc»"), (Pieces{{0, 1}, {12, 13}}));
    EXPECT_EQ(segments("«::: center\nab\n:::»"), (Pieces{{11, 13}}));
    EXPECT_EQ(segments("«ab\r\ncd»"), (Pieces{{0, 2}, {4, 6}}));

    // Without a parse a line opening with "|" is a table row.
    Rope rope("| a | b");
    auto pieces = format_segments(rope, {}, CharIdx(0), CharIdx(7));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(line_format_scope(nullptr, "|---|"), FormatScope::skip);
}

TEST(ToggleMarker, AddsAndRemoves) {
    auto bold = [](Document& d) { d.toggle_marker("**"); };
    auto italic = [](Document& d) { d.toggle_marker("*"); };
    run_edit_cases({
        {"wraps word", "a|b c", bold, "**a|b** c"},
        {"end of word", "ab| c", bold, "ab**|** c"},
        {"empty line", "|", bold, "**|**"},
        {"removes pair on its own line", "**|**", bold, "|"},
        {"removes empty pair", "ab**|** c", bold, "ab| c"},
        {"splits phrase", "**one «two» three**", bold, "**one** «two» **three**"},
        {"removes whole", "**«one two»**", bold, "«one two»"},
        {"removes at cursor", "**on|e**", bold, "on|e"},
        {"merges overlap", "«a**b»c**", bold, "**«abc»**"},
        {"line pair", "«**a**\nb»", bold, "**a**\n**«b»**"},
        {"italic off triple", "***a|***", italic, "**a|**"},
        {"bold off triple", "***a|***", bold, "*a|*"},
        {"table cells", R"(\| h \| i \|
\|---\|---\|
\| «a \| b» \|)",
         bold, R"(\| h \| i \|
\|---\|---\|
\| **«a** \| **b»** \|)"},
        {"code line", "```\n**a|b**\n```", bold, "```\n**a|b**\n```"},
        {"underscore italic", "_a|b_", italic, "a|b"},
        {"cursors decide alone", "a|b\n**c|d**", bold, "**a|b**\nc|d"},
        {"overlapping change carried", "a|b|c", bold, "|**a|bc**"},
        {"strike", "«ab»", [](Document& d) { d.toggle_marker("~~"); }, "~~«ab»~~"},
        {"highlight", "«ab»", [](Document& d) { d.toggle_marker("=="); }, "==«ab»=="},
        {"code", "==«ab»==", [](Document& d) { d.toggle_marker("`"); }, "==`«ab»`=="},
    });
}

TEST(MarkerActive, FollowsWhatTheCommandWouldDo) {
    struct Case {
        const char* text;
        const char* marker;
        bool active;
    };
    const Case cases[] = {
        {"**a|b**", "**", true},
        {"**ab**|", "**", false},
        {"**|**", "**", true},
        {"**a|b** c|d", "**", false},
        {"«**a**\n```\ncode\n```\n**b**»", "**", true},
        {"«**a**\nb»", "**", false},
        // A code line takes no formatting, so bold is off there as the command changes nothing.
        {"```\n**a|b**\n```", "**", false},
        {"*a|b*", "*", true},
        {"_a|b_", "_", false},
        {"*|*", "_", false},
    };
    for (const auto& c : cases) {
        Document doc = marked_doc(c.text);
        EXPECT_EQ(doc.marker_active(c.marker), c.active) << c.text << " " << c.marker;
        EXPECT_EQ(doc.marker_active(c.marker), c.active) << c.text << " (cached)";
        EXPECT_EQ(doc.compute_marker_active(c.marker), c.active) << c.text;
    }
}

// A line of a few megabytes, a bold span every few words: the marks' character offsets stay
// right far into the line (past two-byte letters), and the formatting state at a caret deep in
// it reads the spans around the caret.
TEST(MarkerActive, AVeryLongLine) {
    const std::string words = "pl\u00e9in **b\u00f6ld** ";  // 15 characters
    std::string line;
    while (line.size() < 3 * 1024 * 1024) line += words;
    const std::size_t repeats = line.size() / words.size();
    const std::vector<marks::InlineMark> found = marks::find_marks(line, "**");
    ASSERT_EQ(found.size(), repeats);
    const marks::InlineMark last = found.back();
    const std::size_t base = (repeats - 1) * 15;
    EXPECT_EQ(last.open_start, base + 6);
    EXPECT_EQ(last.close_end, base + 14);

    Document doc(line);
    doc.set_selection(Selection::caret(CharIdx(base + 10)));  // inside the last bold word
    EXPECT_TRUE(doc.compute_marker_active("**"));
    doc.set_selection(Selection::caret(CharIdx(base + 2)));   // in the plain word before it
    EXPECT_FALSE(doc.compute_marker_active("**"));
    doc.set_selection(Selection::caret(CharIdx(10)));         // near the start
    EXPECT_TRUE(doc.compute_marker_active("**"));
}

TEST(MarkerActive, CacheFollowsTextAndSelections) {
    Document doc = marked_doc("**a|b** cd");
    EXPECT_TRUE(doc.marker_active("**"));
    doc.set_selection(Selection::caret(CharIdx(8)));
    EXPECT_FALSE(doc.marker_active("**"));
    doc.set_selection(Selection::caret(CharIdx(3)));
    EXPECT_TRUE(doc.marker_active("**"));
    ASSERT_TRUE(doc.replace_range(CharIdx(0), CharIdx(2), "").ok());
    doc.set_selection(Selection::caret(CharIdx(1)));
    EXPECT_FALSE(doc.marker_active("**"));
}

TEST(ColorAtCursor, InnermostEnclosingSpan) {
    const std::string R = "<span style=\"color: red\">", B = "<font color=\"blue\">";
    Document doc = marked_doc(R + "x" + B + "a|b</font>y</span>");
    EXPECT_EQ(doc.color_at_cursor(), "blue");
    doc = marked_doc(R + "«x</span>»");
    EXPECT_EQ(doc.color_at_cursor(), std::nullopt);
    doc = marked_doc(R + "«x»</span>");
    EXPECT_EQ(doc.color_at_cursor(), "red");
    doc = marked_doc("plain|");
    EXPECT_EQ(doc.color_at_cursor(), std::nullopt);
}

}  // namespace
}  // namespace tavrik
