#include <gtest/gtest.h>

#include "core/document/document.h"
#include "core/document/replacement.h"
#include "core/document/tests/edit_test_util.h"
#include "core/document/typing_keys.h"

namespace tavrik {
namespace {

using namespace tavrik::test;

auto enter = [](Document& d) { d.insert_newline(true); };
auto shift_enter = [](Document& d) { d.insert_newline(false); };
auto bs = [](DeleteUnit u) { return [u](Document& d) { d.backspace(u); }; };
auto del = [](DeleteUnit u) { return [u](Document& d) { d.delete_forward(u); }; };
auto typing = [](std::string t) { return [t](Document& d) { d.insert_text(t); }; };
auto paste = [](std::string t) { return [t](Document& d) { d.paste(t); }; };

TEST(TypingKeys, EnterContinuesMarkup) {
    run_edit_cases({
        {"asterisk bullet", "*   a|", enter, "*   a\n* |"},
        {"number 9", "9) a|\n10) b", enter, "9) a\n10) |\n10) b"},
        {"ticked task", "- [x] a|", enter, "- [x] a\n- [ ] |"},
        {"quote with list", "> - a|", enter, "> - a\n> - |"},
        {"inside marker", "-| a", enter, "-\n| a"},
        {"mid line item", "- a|b", enter, "- a\n- |b"},
        {"empty item ends list", "  - |", enter, "|"},
        {"empty item in quote", "> - |", enter, "> |"},
        {"empty quote line", "> |", enter, "|"},
        {"shift enter", "  - a|", shift_enter, "  - a\n  |"},
        {"plain line keeps indent", "  a|b", enter, "  a\n  |b"},
        {"code line", "```\n  co|de\n```", enter, "```\n  co\n  |de\n```"},
        {"code list line", "```\n- a|\n```", enter, "```\n- a\n|\n```"},
        {"fence closes", "```\na\n|\n```", enter, "```\na\n```\n|"},
        {"open fence closed", "  ~~~~\ncode\n  |", enter, "  ~~~~\ncode\n  ~~~~\n|"},
        {"crlf", "- a|\r\nb", enter, "- a\r\n- |\r\nb"},
        {"two carets", "- a|\n- b|", enter, "- a\n- |\n- b\n- |"},
        {"replaces selection", "- a«bc»d", enter, "- a\n- |d"},
    });
    Document doc = marked_doc("- |");
    doc.insert_newline(true);
    doc.insert_newline(true);
    EXPECT_EQ(render_marked(doc), "\n|");
}

TEST(TypingKeys, EnterKeepsColourSpansWhole) {
    run_edit_cases({
        {"split span on item", "- " + R + "ab|cd" + E, enter,
         "- " + R + "ab" + E + "\n- " + R + "|cd" + E},
        {"at content start", R + "|ab" + E, enter, "\n" + R + "|ab" + E},
        {"at content end", R + "ab|" + E, enter, R + "ab" + E + "\n|"},
        {"nested", R + B + "a|b" + E + E, enter, R + B + "a" + E + E + "\n" + R + B + "|b" + E + E},
        {"crlf closes before cr", R + "a|b" + E + "\r\n", enter,
         R + "a" + E + "\r\n" + R + "|b" + E + "\r\n"},
        {"code fence untouched", "```\n" + R + "a|b" + E + "\n```", enter,
         "```\n" + R + "a\n|b" + E + "\n```"},
    });
}

TEST(TypingKeys, BackspaceAndDelete) {
    run_edit_cases({
        {"task box and bullet", "  - [ ] |a", bs(DeleteUnit::grapheme), "  |a"},
        {"nested quotes", "> > |a", bs(DeleteUnit::grapheme), "|a"},
        {"quote keeps indent", "  > |a", bs(DeleteUnit::grapheme), "  |a"},
        {"in code block", "```\n- |a\n```", bs(DeleteUnit::grapheme), "```\n-|a\n```"},
        {"inside text", "- a|b", bs(DeleteUnit::grapheme), "- |b"},
        {"grapheme", "e\xcc\x81|", bs(DeleteUnit::grapheme), "|"},
        {"crlf as one", "a\r\n|b", bs(DeleteUnit::grapheme), "a|b"},
        {"word and spaces", "ab cd   |", bs(DeleteUnit::word), "ab |"},
        {"spaces at line start", "x\n   |y", bs(DeleteUnit::word), "x\n|y"},
        {"after break", "x\n|y", bs(DeleteUnit::word), "x|y"},
        {"to line start", "a\nbc|d", bs(DeleteUnit::line), "a\n|d"},
        {"to text start", "a\nbc|d", bs(DeleteUnit::text), "|d"},
        {"at zero", "|a", bs(DeleteUnit::grapheme), "|a"},
        {"selection", "a«bc»d", bs(DeleteUnit::grapheme), "a|d"},
        {"delete punctuation run", "|...abc", del(DeleteUnit::word), "|abc"},
        {"delete grapheme", "|e\xcc\x81x", del(DeleteUnit::grapheme), "|x"},
        {"delete to line end", "a|bc\nd", del(DeleteUnit::line), "a|\nd"},
        {"delete to text end", "a|bc\nd", del(DeleteUnit::text), "a|"},
        {"delete at end", "a|", del(DeleteUnit::grapheme), "a|"},
        {"delete spaces then break", "a|  \nb", del(DeleteUnit::word), "a|\nb"},
    });
    Document doc = marked_doc("  - [ ] |a");
    doc.backspace(DeleteUnit::grapheme);
    doc.backspace(DeleteUnit::grapheme);
    EXPECT_EQ(render_marked(doc), " |a");
}

TEST(TypingKeys, DeletionsRepairColourSpans) {
    run_edit_cases({
        {"last coloured char", "x" + R + "a|" + E, bs(DeleteUnit::grapheme), "x|"},
        {"opening tag removed", "«x" + R + "»ab" + E, bs(DeleteUnit::grapheme), "|" + R + "ab" + E},
        {"span and closing tag", R + "«ab" + E + "»x", bs(DeleteUnit::grapheme), "|x"},
        {"from span into other span", R + "a«b" + E + " " + B + "c»d" + E, bs(DeleteUnit::grapheme),
         R + "a" + E + "|" + B + "d" + E},
        {"from span into same span", R + "a«b" + E + " " + R + "c»d" + E, bs(DeleteUnit::grapheme), R + "a|d" + E},
        {"blank content stays", R + " a|" + E, bs(DeleteUnit::grapheme), R + " |" + E},
    });
    // The deleted character and both tags come back with one undo.
    Document doc = marked_doc(R + "a|" + E);
    doc.backspace(DeleteUnit::grapheme);
    EXPECT_EQ(doc.rope().to_string(), "");
    EXPECT_EQ(doc.undo_stack().size(), 1u);
    doc.undo();
    EXPECT_EQ(render_marked(doc), R + "a|" + E);
}

TEST(TypingKeys, TypingOverSpans) {
    run_edit_cases({
        {"caret inside", R + "a|b" + E, typing("x"), R + "ax|b" + E},
        {"over closing tag", R + "a«b" + E + "»c", typing("x"), R + "a" + E + "x|c"},
        {"over opening tag", "«a" + R + "b»c" + E, typing("x"), "x|" + R + "c" + E},
        {"text crlf", "|\r\n", typing("x\ny"), "x\r\ny|\r\n"},
        {"text lf", "|", typing("x\r\ny"), "x\ny|"},
        {"overlapping dropped", "«ab» c", typing("x"), "x| c"},
    });
    Document doc("a\r\n");
    doc.insert_text("x\ny");
    EXPECT_EQ(doc.undo_stack().back().kind, StepKind::other);
    doc.insert_text("z");
    EXPECT_EQ(doc.undo_stack().back().kind, StepKind::insert);
}

// Text typed or pasted right below a paragraph of a list item or a quote would join it in
// the file while the editor shows it as a paragraph of its own: it gets a blank line first.
TEST(TypingKeys, TextBelowAListStartsAParagraph) {
    run_edit_cases({
        {"after an ended list", "- alpha\n|", typing("a"), "- alpha\n\na|"},
        {"after an ended task list", "- [ ] alpha\n|", typing("a"), "- [ ] alpha\n\na|"},
        {"after an ended numbered list", "1. one\n|", typing("a"), "1. one\n\na|"},
        {"below a continuation line", "- alpha\n  more\n|", typing("a"), "- alpha\n  more\n\na|"},
        {"below a nested item", "- a\n  - b\n|", typing("x"), "- a\n  - b\n\nx|"},
        {"nested item, indented into the outer", "- a\n  - b\n  |", typing("x"), "- a\n  - b\n  \n  x|"},
        {"after an ended quote", "> q\n|", typing("a"), "> q\n\na|"},
        {"after a list ended in a quote", "> - a\n> |", typing("b"), "> - a\n> \n> b|"},
        {"pasted lines", "- alpha\n|", paste("x\ny"), "- alpha\n\nx\ny|"},
        {"crlf note", "- alpha\r\n|", typing("a"), "- alpha\r\n\r\na|"},
        // Nothing to part from, or the text belongs where it is typed.
        {"under the item's text", "- alpha\n  |", typing("a"), "- alpha\n  a|"},
        {"before the blanks of the line", "- alpha\n|  ", typing("a"), "- alpha\n\na|  "},
        {"below an empty item", "- \n|", typing("a"), "- \na|"},
        {"below a blank line", "- alpha\n\n|", typing("a"), "- alpha\n\na|"},
        {"below a plain paragraph", "text\n|", typing("a"), "text\na|"},
        {"below a heading item", "- # h\n|", typing("a"), "- # h\na|"},
        {"a blank typed", "- alpha\n|", typing(" "), "- alpha\n |"},
        {"inside a code block", "```\n- a\n|\n```", typing("x"), "```\n- a\nx|\n```"},
        {"a new item", "- alpha\n- |", typing("b"), "- alpha\n- b|"},
        {"after text on the line", "- alpha\nb|", typing("c"), "- alpha\nbc|"},
    });
    // The Enter that ended the list leaves an empty line, as before.
    Document doc("- alpha");
    doc.set_selection(Selection::caret(doc.len_chars()));
    doc.insert_newline(true);
    doc.insert_newline(true);
    doc.insert_text("after the list");
    EXPECT_EQ(doc.rope().to_string(), "- alpha\n\nafter the list");
}

TEST(AdjustReplacement, LeavesPlainEditsAlone) {
    Rope rope(R + "ab" + E);
    auto a = adjust_replacement(rope, CharIdx(R.size() + 1), CharIdx(R.size() + 1), "x");
    EXPECT_FALSE(a.caret);
    // A range covering both tags needs nothing.
    a = adjust_replacement(rope, CharIdx(0), rope.len_chars(), "");
    EXPECT_FALSE(a.caret);
    // A range starting inside a tag matches no case.
    a = adjust_replacement(rope, CharIdx(3), CharIdx(R.size() + 1), "");
    EXPECT_FALSE(a.caret);
}

TEST(Paste, SpreadsLinesOverSelections) {
    run_edit_cases({
        {"one selection", "a«b»c", paste("x\ny\nz"), "ax\ny\nz|c"},
        {"three carets", "a|\nb|\nc|", paste("1\n2\n3"), "a1|\nb2|\nc3|"},
        {"final break", "a|\nb|\nc|", paste("1\n2\n3\n"), "a1\n2\n3\n|\nb1\n2\n3\n|\nc1\n2\n3\n|"},
        {"two carets two pieces", "a|b|", paste("1\n"), "a1|b|"},
        {"two carets three pieces", "a|b|", paste("1\n2\n"), "a1\n2\n|b1\n2\n|"},
        {"crlf into lf", "|", paste("x\r\ny"), "x\ny|"},
        {"lf into crlf", "|\r\n", paste("x\ny"), "x\r\ny|\r\n"},
        {"crlf spread", "a|\r\nb|", paste("1\n2"), "a1|\r\nb2|"},
        {"inside span", R + "a|b" + E, paste("x\ny"), R + "ax" + E + "\n" + R + "y|b" + E},
    });
}

}  // namespace
}  // namespace tavrik
