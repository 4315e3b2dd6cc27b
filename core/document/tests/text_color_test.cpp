#include "core/document/text_color.h"

#include <gtest/gtest.h>

#include "core/document/document.h"
#include "core/document/tests/edit_test_util.h"

namespace tavrik {
namespace {

using namespace tavrik::test;

const std::string G = color_open_tag("green");

auto color = [](const char* c) {
    return [c](Document& d) { d.set_text_color(std::string_view(c)); };
};
auto none = [](Document& d) { d.set_text_color(std::nullopt); };

TEST(TextColor, OpenTagText) {
    EXPECT_EQ(R, "<span style=\"color: red\">");
    EXPECT_EQ(R.size(), 25u);
}

TEST(TextColor, WrapsRecoloursAndStrips) {
    run_edit_cases({
        {"wraps word", "hello «world»", color("red"), "hello " + R + "«world»" + E},
        {"recolours span", "hello " + R + "wo|rld" + E, color("blue"), "hello " + B + "wo|rld" + E},
        {"strips span", "hello " + R + "wo|rld" + E, none, "hello wo|rld"},
        {"part recolours whole", "hello " + R + "«wo»rld" + E, color("blue"),
         "hello " + B + "«wo»rld" + E},
        {"caret inserts empty span", "a|", color("green"), "a" + G + "|" + E},
        {"caret without colour", "a|", none, "a|"},
        {"into a span", "«ab " + R + "cd»ef" + E, color("blue"), B + "«ab cd»" + E + R + "ef" + E},
        {"list marker stays out", "«- item»", color("red"), "- " + R + "«item»" + E},
        {"task and quote stay out", "«> - [ ] item»", color("red"), "> - [ ] " + R + "«item»" + E},
        {"mid-tag start widened", "a<sp«an style=\"color: red\">b»c" + E, color("blue"),
         "a" + B + "«b»" + E + R + "c" + E},
        {"blank selection", "a«  »b", color("red"), "a«  »b"},
        {"font closing becomes span", "<font color=\"red\">a|b</font>", color("blue"),
         B + "a|b" + E},
        {"cell", R"(\| h \| i \|
\|---\|---\|
\| «a» \| b \|)",
         color("red"), R"(\| h \| i \|
\|---\|---\|
\| )" + R + "«a»" + E + R"( \| b \|)"},
        {"cells across pipe", R"(\| h \| i \|
\|---\|---\|
\| «a \| b» \|)",
         color("red"),
         R"(\| h \| i \|
\|---\|---\|
«\| )" + R + "a" +
             E + R"( \| )" + R + "b" + E + R"( \|»)"},
        {"code block", "```\n«a»\n```", color("red"), "```\n«a»\n```"},
        {"three lines", "a\n«b\nc\nd»", color("red"),
         "a\n«" + R + "b" + E + "\n" + R + "c" + E + "\n" + R + "d" + E + "»"},
        {"ends at line start", "«b\nc\n»d", color("red"),
         "«" + R + "b" + E + "\n" + R + "c" + E + "»\nd"},
        {"crlf lines", "«b\r\nc»", color("red"), "«" + R + "b" + E + "\r\n" + R + "c" + E + "»"},
        {"two carets one span", R + "a|b|c" + E, color("blue"), "|" + B + "a|bc" + E},
        {"hex colour", "«a»", color("#ff0000"), color_open_tag("#ff0000") + "«a»" + E},
    });
}

TEST(TextColor, ChangeCoversOnlyTheColouredPart) {
    Document doc = marked_doc("hello «world»");
    doc.set_text_color(std::string_view("red"));
    const auto& change = doc.undo_stack().back().txns.front().changes.front();
    EXPECT_EQ(change.from.value, 6u);
    EXPECT_EQ(change.to.value, 11u);
}

TEST(TextColor, UnsafeColourNamesChangeNothing) {
    for (const char* bad : {"red\"><script>", "", "#ggg", "#12345", "red blue", "rgb(1,2,3)",
                            "#ff0000\" onclick=\"x"}) {
        Document doc = marked_doc("«a»");
        doc.set_text_color(std::string_view(bad));
        EXPECT_EQ(render_marked(doc), "«a»") << bad;
        EXPECT_TRUE(doc.undo_stack().empty()) << bad;
    }
    EXPECT_TRUE(is_acceptable_color_name("Gray"));
    EXPECT_TRUE(is_acceptable_color_name("#ffaa0080"));
    EXPECT_TRUE(is_acceptable_color_name("#fA0"));
}

TEST(TextColor, RecolorRangePieces) {
    // Spans around the range close before it and reopen behind it.
    std::string text = R + "abc" + E;
    auto r = recolor_range(text, R.size() + 1, R.size() + 2, std::string("blue"));
    EXPECT_EQ(r.text, R + "a" + E + B + "b" + E + R + "c" + E);
    EXPECT_EQ(r.text.substr(r.content_from, r.content_to - r.content_from), "b");
    // Without a colour, tags inside the range go.
    r = recolor_range("x" + R + "y" + E + "z", 0, 2 + R.size() + E.size() + 1, std::nullopt);
    EXPECT_EQ(r.text, "xyz");
    EXPECT_EQ(text_without_ranges("abcdef", {{1, 2}, {3, 5}, {0, 6}}, 1, 5), "c");
    EXPECT_EQ(color_line_kind(nullptr, "  | a |"), ColorLineKind::TableRow);
    EXPECT_EQ(color_line_kind(nullptr, "|---|"), ColorLineKind::Skip);
    EXPECT_EQ(color_line_kind(nullptr, "a"), ColorLineKind::Text);
}

}  // namespace
}  // namespace tavrik
