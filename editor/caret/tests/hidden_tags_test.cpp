#include <gtest/gtest.h>

#include "core/document/edit_text.h"
#include "editor/caret/hidden_tags.h"
#include "editor/tests/editor_fixture.h"

namespace tavrik {
namespace {

using test::EditorFixture;
using Ranges = ByteRanges;

// "a " then the opening tag (bytes 2..26), "red" (26..29), the closing tag (29..36), " b".
const std::string kLine = "a <span style=\"color:red\">red</span> b";
const std::pair<std::size_t, std::size_t> kOpen{2, 26}, kClose{29, 36};

TEST(HiddenTags, ColourTagsOfARevealedLine) {
    struct Case {
        const char* name;
        std::size_t anchor, head;  // characters (the line is ASCII)
        Ranges hidden;
    };
    const std::vector<Case> cases = {
        {"caret inside the word hides both tags", 27, 27, {kOpen, kClose}},
        {"caret past the closing tag's first character reveals it alone", 30, 30, {kOpen}},
        {"caret right before the closing tag reveals nothing", 29, 29, {kOpen, kClose}},
        {"caret just before the opening tag reveals nothing", 2, 2, {kOpen, kClose}},
        {"the whole line selected reveals every tag", 0, 38, {}},
        {"a selection reaching into the opening tag reveals it", 0, 3, {kClose}},
    };
    for (const Case& c : cases) {
        EditorFixture f(kLine);
        f.editor.doc.set_selection(Selection{CharIdx(c.anchor), CharIdx(c.head), std::nullopt});
        EXPECT_EQ(hidden_ranges_of_revealed_line(f.editor, LineIdx(0)), c.hidden) << c.name;
    }
}

TEST(HiddenTags, EmptySpansCodeLinesAndFormattingOff) {
    EditorFixture empty("x <span style=\"color:red\"></span> y\nnext");
    empty.editor.doc.set_selection(Selection::caret(empty.editor.doc.line_start(LineIdx(1))));
    const Ranges hidden = hidden_ranges_of_revealed_line(empty.editor, LineIdx(0));
    EXPECT_FALSE(hidden.empty());
    for (const auto& [a, b] : hidden) EXPECT_LT(a, b);

    EditorFixture code("```\n<span style=\"color:red\">red</span>\n```");
    EXPECT_TRUE(hidden_ranges_of_revealed_line(code.editor, LineIdx(1)).empty());

    EditorFixture off(kLine);
    off.editor.live_preview = false;
    EXPECT_TRUE(hidden_ranges_of_revealed_line(off.editor, LineIdx(0)).empty());
}

// A long line's tags are kept while its text is unchanged and found anew after an edit.
TEST(HiddenTags, ALongLinesTagsFollowItsEdits) {
    std::string line;
    while (line.size() < 2 * kSharedLineBytes) line += "words <span style=\"color:red\">red</span> more ";
    line += "x <span style=\"color:blue\"></span> y";
    EditorFixture f(line);
    const Rope before = f.editor.doc.rope();
    const auto text = shared_line_text(before, LineIdx(0));
    const std::vector<StyleTagPair> pairs = find_style_tags(*text);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(*line_style_tags(text), pairs);
    EXPECT_EQ(line_style_tags(text), line_style_tags(text));
    const Ranges empties = line_empty_spans(text);
    EXPECT_EQ(empties, empty_span_ranges(*text, pairs));
    EXPECT_EQ(empties.size(), 2u);

    // An empty span typed at the start: both answers move with the text.
    f.editor.doc.set_selection(Selection::caret(CharIdx(0)));
    f.editor.doc.insert_text("<span style=\"color:red\"></span>");
    const auto edited = shared_line_text(f.editor.doc.rope(), LineIdx(0));
    ASSERT_NE(*edited, *text);
    EXPECT_EQ(*line_style_tags(edited), find_style_tags(*edited));
    EXPECT_EQ(line_empty_spans(edited), empty_span_ranges(*edited, find_style_tags(*edited)));
    EXPECT_EQ(line_empty_spans(edited).size(), 4u);
    // The old text, asked again, gets its own.
    EXPECT_EQ(*line_style_tags(text), pairs);
    EXPECT_EQ(line_empty_spans(text), empties);
}

TEST(HiddenTags, TagRangesInCharacters) {
    EXPECT_EQ(hidden_tag_ranges_of_line("é<span style=\"color:red\">x</span>"),
              (std::vector<std::pair<std::size_t, std::size_t>>{{1, 25}, {26, 33}}));
    EXPECT_TRUE(hidden_tag_ranges_of_line("plain < text").empty());
}

}  // namespace
}  // namespace tavrik
