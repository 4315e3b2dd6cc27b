#include <gtest/gtest.h>

#include "core/document/document.h"
#include "core/document/line_prefix.h"
#include "core/document/tests/edit_test_util.h"

namespace tavrik {
namespace {

using namespace tavrik::test;

TEST(LinePrefix, ReadsLeadingMarkup) {
    struct Case {
        const char* line;
        std::size_t indent_end, quote_depth, quote_end;
        int list;  // 0 none, 1 bullet, 2 ordered
        std::size_t marker_end;
        int task;  // 0 none, 1 open, 2 ticked
        std::size_t task_end;
        unsigned heading;
        std::size_t text_start;
    };
    const Case cases[] = {
        {"", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"   ", 3, 0, 3, 0, 0, 0, 0, 0, 0},
        {"> > - [x] ## Title", 0, 2, 4, 1, 6, 2, 10, 2, 13},
        {">>x", 0, 2, 2, 0, 0, 0, 0, 0, 0},
        {">  x", 0, 1, 3, 0, 0, 0, 0, 0, 0},
        {"-a", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"-", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"*\tx", 0, 0, 0, 1, 2, 0, 0, 0, 0},
        {"12) x", 0, 0, 0, 2, 4, 0, 0, 0, 0},
        {"1234567890. x", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"1.", 0, 0, 0, 2, 2, 0, 0, 0, 0},
        {"- [ ]", 0, 0, 0, 1, 2, 1, 5, 0, 0},
        {"- [ ]x", 0, 0, 0, 1, 2, 0, 0, 0, 0},
        {"- [ ]\tx", 0, 0, 0, 1, 2, 0, 0, 0, 0},
        {"[ ] x", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"####### x", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"#x", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"###", 0, 0, 0, 0, 0, 0, 0, 3, 3},
        {"\t- x\r\n", 1, 0, 1, 1, 3, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        LinePrefix p = line_prefix(c.line);
        EXPECT_EQ(p.indent_end, c.indent_end) << c.line;
        EXPECT_EQ(p.quote_depth, c.quote_depth) << c.line;
        EXPECT_EQ(p.quote_end, c.quote_end) << c.line;
        EXPECT_EQ(p.list ? (p.list->is_bullet() ? 1 : 2) : 0, c.list) << c.line;
        if (p.list) {
            EXPECT_EQ(p.list->marker_end, c.marker_end) << c.line;
        }
        EXPECT_EQ(p.task ? (p.task->ticked ? 2 : 1) : 0, c.task) << c.line;
        if (p.task) {
            EXPECT_EQ(p.task->task_end, c.task_end) << c.line;
        }
        EXPECT_EQ(p.heading ? p.heading->level : 0u, c.heading) << c.line;
        if (p.heading) {
            EXPECT_EQ(p.heading->text_start, c.text_start) << c.line;
        }
    }
    // A long line reads its prefix from its head, however long its indentation and quotes.
    const std::string tail(300'000, 'y');
    LinePrefix long_task = line_prefix("> > - [x] " + tail);
    EXPECT_EQ(long_task.quote_depth, 2u);
    ASSERT_TRUE(long_task.task);
    EXPECT_TRUE(long_task.task->ticked);
    EXPECT_EQ(long_task.task->task_end, 10u);
    LinePrefix deep = line_prefix(std::string(200, ' ') + "### " + tail);
    EXPECT_EQ(deep.indent_end, 200u);
    ASSERT_TRUE(deep.heading);
    EXPECT_EQ(deep.heading->level, 3u);
    EXPECT_EQ(deep.heading->text_start, 204u);
    LinePrefix numbered = line_prefix(std::string(150, '>') + " 123456789. " + tail);
    EXPECT_EQ(numbered.quote_depth, 150u);
    ASSERT_TRUE(numbered.list);
    EXPECT_EQ(numbered.list->number, 123456789u);
    EXPECT_EQ(numbered.list->marker_end, 162u);
    auto ordered = line_prefix("12) x");
    EXPECT_EQ(ordered.list->number, 12u);
    EXPECT_EQ(ordered.list->delimiter, U')');
}

TEST(SelectedLines, LinesBlocksAndPrefixes) {
    Document doc = marked_doc("a\nb\n«c\nd\n»e");
    EXPECT_EQ(doc.selected_lines(), (std::vector<LineIdx>{LineIdx(2), LineIdx(3)}));
    doc = marked_doc("a\nb\nc\n|d");
    EXPECT_EQ(doc.selected_lines(), (std::vector<LineIdx>{LineIdx(3)}));
    doc = marked_doc("a|b|c\nd");
    EXPECT_EQ(doc.selected_lines(), (std::vector<LineIdx>{LineIdx(0)}));

    doc = marked_doc("«- a\n\n- b»\nx\n|y");
    auto blocks = doc.selected_line_blocks();
    ASSERT_EQ(blocks.size(), 2u);  // the blank line stays in the block
    EXPECT_EQ(blocks[0].first.value, 0u);
    EXPECT_EQ(blocks[0].second.value, 2u);
    EXPECT_EQ(blocks[1].first.value, 4u);
    doc = marked_doc("«- a\n\n- b»\nx");
    auto prefixes = doc.selected_line_prefixes();
    ASSERT_EQ(prefixes.size(), 2u);  // the blank line is dropped
    EXPECT_EQ(prefixes[1].first.value, 2u);

    doc = marked_doc("«```\n- a\n```\n- b»");
    prefixes = doc.selected_line_prefixes();
    ASSERT_EQ(prefixes.size(), 1u);  // code lines are literal
    EXPECT_EQ(prefixes[0].first.value, 3u);
}

TEST(LineCommands, ListQuoteTaskHeading) {
    auto bullet = [](Document& d) { d.toggle_line_prefix("- "); };
    auto quote = [](Document& d) { d.toggle_line_prefix("> "); };
    auto numbered = [](Document& d) { d.toggle_numbered_list(); };
    auto task = [](Document& d) { d.toggle_task(); };
    auto h = [](unsigned level) { return [level](Document& d) { d.set_heading(level); }; };
    auto comment = [](Document& d) { d.toggle_line_prefix("% "); };
    run_edit_cases({
        {"other prefix after the indent", "«a\n  b»", comment, "% «a\n  % b»"},
        {"other prefix removed when all have it", "«% a\n  % b»", comment, "«a\n  b»"},
        {"other prefix added where missing", "«% a\nb»", comment, "«% a\n% b»"},
        {"other prefix skips blank lines", "«a\n\nb»", comment, "% «a\n\n% b»"},
        {"bullet adds", "«a\nb\nc»", bullet, "- «a\n- b\n- c»"},
        {"bullet removes", "«- a\n- b\n- c»", bullet, "«a\nb\nc»"},
        {"bullet mixes", "«- a\n1. b\nc»", bullet, "«- a\n- b\n- c»"},
        {"bullet over a task keeps the item", "* [x] |done", bullet, "* |done"},
        {"bullet over a task list", "«- [ ] task one\n- [x] task two»", bullet, "«- task one\n- task two»"},
        {"bullet over tasks and bullets", "«- [ ] a\n- b»", bullet, "«- a\n- b»"},
        {"bullet over a numbered task", "1. [ ] |a", bullet, "- [ ] |a"},
        {"bullet caret at start", "|a", bullet, "- |a"},
        {"bullet blank line", "|", bullet, "- |"},
        {"bullet spaces", "  |", bullet, "  - |"},
        {"bullet behind quote", "> |a", bullet, "> - |a"},
        {"bullet crlf", "«a\r\nb»", bullet, "- «a\r\n- b»"},
        {"quote drops one level", "> > |a", quote, "> |a"},
        {"quote only plain", "«> a\nb»", quote, "«> a\n> b»"},
        {"quote indented item", "  - |a", quote, "  > - |a"},
        {"quote removes", "«> a\n>b»", quote, "«a\nb»"},
        {"numbered skips blank", "«a\n\nb»", numbered, "1. «a\n\n2. b»"},
        {"numbered keeps number", "«a\n5. b\nc»", numbered, "1. «a\n5. b\n3. c»"},
        {"numbered keeps box", "- [ ] |a", numbered, "1. [ ] |a"},
        {"numbered removes", "«1. a\n2. b»", numbered, "«a\nb»"},
        {"numbered over a numbered task list", "«1. a\n2. [x] b»", numbered, "«1. a\n2. b»"},
        {"task plain", "|a", task, "- [ ] |a"},
        {"task item", "- |a", task, "- [ ] |a"},
        {"task tick", "- [ ] |a", task, "- [x] |a"},
        {"task untick X", "- [X] |a", task, "- [ ] |a"},
        {"task in quote", "> |a", task, "> - [ ] |a"},
        {"heading adds", "|a", h(2), "## |a"},
        {"heading removes", "## |a", h(2), "|a"},
        {"heading replaces", "## |a", h(3), "### |a"},
        {"heading behind bullet", "- |a", h(1), "- # |a"},
        {"literal lines untouched", "```\n«- a\nb»\n```", bullet, "```\n«- a\nb»\n```"},
    });
}

TEST(LineCommands, ToggleTaskAtLine) {
    Document doc("```\n- [ ] a\n```");
    doc.toggle_task_at(LineIdx(1));  // no literal test for a click
    EXPECT_EQ(doc.rope().to_string(), "```\n- [x] a\n```");
    doc.toggle_task_at(LineIdx(9));
    EXPECT_EQ(doc.undo_stack().size(), 1u);
}

TEST(LineCommands, MoveDuplicateDelete) {
    auto up = [](Document& d) { d.move_lines(true); };
    auto down = [](Document& d) { d.move_lines(false); };
    auto dup = [](Document& d) { d.duplicate_line(); };
    auto del = [](Document& d) { d.delete_line(); };
    run_edit_cases({
        {"up at top", "a|\nb\n|c", up, "a|\nb\n|c"},
        {"up swaps", "a\nb|b\nc", up, "b|b\na\nc"},
        {"down at last", "a\n|b\n", down, "a\n|b\n"},
        {"down swaps", "a\nb|b\nc", down, "a\nc\nb|b"},
        {"up two blocks", "1\n|2\n3\n|4\n5", up, "|2\n1\n|4\n3\n5"},
        {"up head at line start", "a\nb«b\nc\n»d", up, "b«b\nc\na\n»d"},
        {"down crlf", "|a\r\nb", down, "b\r\n|a"},
        {"duplicate", "a|b\nc", dup, "ab\na|b\nc"},
        {"duplicate block", "«a\nb\nc»", dup, "a\nb\nc\n«a\nb\nc»"},
        {"delete only line", "a|b", del, "|"},
        {"delete last line", "a\nb|", del, "a|"},
        {"delete empty last", "a\n|", del, "a|"},
        {"delete two blocks", "|a\nb\n|c\nd", del, "|b\n|d"},
        {"delete middle", "a\n|b\nc", del, "a\n|c"},
    });
    Document doc = marked_doc("a\nb|b\nc");
    doc.move_lines(false);
    doc.move_lines(false);
    EXPECT_EQ(render_marked(doc), "a\nc\nb|b");
}

TEST(LineCommands, IndentOutdent) {
    auto tab = [](Document& d) { d.indent(false, 4); };
    auto spaces = [](std::uint8_t w) { return [w](Document& d) { d.indent(true, w); }; };
    auto shift_tab = [](Document& d) { d.outdent(false, 4); };
    auto shift_spaces = [](Document& d) { d.outdent(true, 2); };
    run_edit_cases({
        {"types a tab", "a|b", tab, "a\t|b"},
        {"replaces word", "«ab» c", tab, "\t| c"},
        {"indents item", "- a|b", tab, "\t- a|b"},
        {"indents numbered", "1. |b", tab, "\t1. |b"},
        {"indents quote", "> |b", tab, "\t> |b"},
        {"two carets", "a|b\n- |c", tab, "\ta|b\n\t- |c"},
        {"line start range", "a\n«b\nc\n»d", tab, "a\n\t«b\n\tc\n»d"},
        {"width 0", "- |a", spaces(0), " - |a"},
        {"width 12", "- |a", spaces(12), "        - |a"},
        {"outdent spaces", "      |a", shift_tab, "  |a"},
        {"outdent width 2", "    |a", shift_spaces, "  |a"},
        {"outdent tab first", "\t  |a", shift_tab, "  |a"},
        {"outdent caret inside", "  |  a", shift_tab, "|a"},
        {"outdent nothing", "|a", shift_tab, "|a"},
    });
}

TEST(LineCommands, InsertBlockAndDeleteRanges) {
    auto block = [](Document& d) { d.insert_block("X"); };
    run_edit_cases({
        {"empty line", "|", block, "X|"},
        {"end of line", "ab|", block, "ab\nX|"},
        {"mid word", "a|b", block, "a\nX\n|b"},
        {"crlf", "a|b\r\n", block, "a\r\nX\r\n|b\r\n"},
        {"after spaces", "  |", block, "  X|"},
        {"replaces range", "a«bc»d", block, "a\nX\n|d"},
    });
    Document doc = marked_doc("abcdef|");
    doc.delete_ranges({{CharIdx(1), CharIdx(2)}, {CharIdx(3), CharIdx(5)}});
    EXPECT_EQ(render_marked(doc), "acf|");
    EXPECT_EQ(doc.undo_stack().size(), 1u);
    doc.delete_ranges({});
    EXPECT_EQ(doc.undo_stack().size(), 1u);
}

TEST(LineMarkupState, FormattingBarAnswers) {
    struct Case {
        const char* text;
        bool quote, bullet, numbered, task;
        std::optional<unsigned> heading;
    };
    const Case cases[] = {
        {"> |a", true, false, false, false, std::nullopt},
        {"> - |a", true, true, false, false, std::nullopt},
        {"«- a\n\n- b»", false, true, false, false, std::nullopt},
        {"«# a\n\n# b»", false, false, false, false, std::nullopt},
        {"«- [x] a\n  - [x] b»", false, true, false, true, std::nullopt},
        {"«- [x] a\n- [ ] b»", false, true, false, false, std::nullopt},
        {"* [x] |a", false, true, false, false, std::nullopt},
        {"1. [x] |a", false, false, true, false, std::nullopt},
        {"> - [x] |a", true, true, false, false, std::nullopt},
        {"```\n«- a\n- b»\n```", false, true, false, false, std::nullopt},
        {"## |a", false, false, false, false, 2u},
        {"«## a\n### b»", false, false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        Document doc = marked_doc(c.text);
        EXPECT_EQ(doc.has_line_prefix("> "), c.quote) << c.text;
        EXPECT_EQ(doc.has_line_prefix("- "), c.bullet) << c.text;
        EXPECT_EQ(doc.numbered_list_active(), c.numbered) << c.text;
        EXPECT_EQ(doc.has_line_prefix("- [x] ") || doc.has_line_prefix("- [ ] "), c.task) << c.text;
        EXPECT_EQ(doc.heading_level(), c.heading) << c.text;
    }
}

}  // namespace
}  // namespace tavrik
