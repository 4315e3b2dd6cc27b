// Tables and blocks drawn as pictures inside a list item stand under the item's text, at each
// depth, and take only the room right of it.

#include <gtest/gtest.h>

#include <string>

#include "core/markdown/line_scanners.h"
#include "core/document/edit_text.h"
#include "editor/input/table_hooks.h"
#include "editor/layout/layout_note.h"
#include "editor/layout/table_handles.h"
#include "editor/layout/table_rows.h"
#include "editor/layout/tests/layout_fixture.h"
#include "editor/layout/tests/refused_diagram.h"
#include "editor/model/note_editor.h"
#include "editor/parse/parse_note.h"

namespace tavrik::note_layout {
namespace {

using test::LayoutFixture;

struct Case {
    const char* name;
    const char* note;
    std::uint64_t item;   // the line whose item holds the block; none: the block is at the left edge
    std::uint64_t block;  // the block's first line
    bool in_item;
};

// Where an item line's text starts, as drawn.
float item_text_start(const NoteEditor& e, const LayoutContext& ctx, std::uint64_t line) {
    const LineLayout l = layout_note(e, ctx, LineIdx(line));
    const std::string text = line_text(e.doc.rope(), LineIdx(line));
    const std::size_t content = parse_list_prefix(text).value().content_start;
    const std::size_t shown = l.source_to_shown.empty() ? content : l.source_to_shown.at(content);
    return l.indent + test::shown_x(l, shown);
}

TEST(ItemBlocks, TablesStandUnderTheirItemsText) {
    const Case cases[] = {
        {"bullet", "- a\n\n  | x | y |\n  |---|---|\n  | 1 | 2 |\n", 0, 2, true},
        {"number", "1. a\n\n   | x | y |\n   |---|---|\n   | 1 | 2 |\n", 0, 2, true},
        {"ten", "10) a\n\n    | x | y |\n    |---|---|\n", 0, 2, true},
        {"task", "- [ ] a\n\n  | x | y |\n  |---|---|\n", 0, 2, true},
        {"nested with a tab", "- a\n\t- b\n\n\t  | x | y |\n\t  |---|---|\n", 1, 3, true},
        {"after the list", "- a\n\n| x | y |\n|---|---|\n", 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteEditor e = new_note_editor(Document(c.note), 1);
        parse_note(e, EditorParams{});
        LayoutFixture fx;
        TableLayoutCache cache;
        fx.ctx.tables = &cache;
        const float under = c.in_item ? item_text_start(e, fx.ctx, c.item) : 0.0f;
        if (c.in_item) {
            EXPECT_GT(under, 0.0f);
        }
        for (std::uint64_t line = c.block; line < e.doc.rope().len_lines() - 1; ++line) {
            SCOPED_TRACE("line " + std::to_string(line));
            const LineLayout row = layout_note(e, fx.ctx, LineIdx(line));
            if (line == c.block + 1) continue;  // the delimiter row, drawn as the header's rule
            ASSERT_EQ(row.marker.kind, MarkerKind::TableRow);
            EXPECT_NEAR(row.indent, under, 0.5f);
            EXPECT_FLOAT_EQ(row.marker.column_inset, row.indent);
        }
    }
}

// A wide table in an item scrolls in the room right of the item's text: its scrollbar starts
// there and its overflow counts the room the item takes.
TEST(ItemBlocks, AWideTableInAnItemScrollsRightOfItsText) {
    std::string row = "|", delimiter = "|";
    for (int i = 0; i < 12; ++i) {
        row += " a wide cell |";
        delimiter += "---|";
    }
    for (const std::string prefix : {"", "  "}) {
        SCOPED_TRACE("indent '" + prefix + "'");
        const std::string note = "- a\n\n" + prefix + row + "\n" + prefix + delimiter + "\n" + prefix + row + "\n";
        NoteEditor e = new_note_editor(Document(note), 1);
        parse_note(e, EditorParams{});
        LayoutFixture fx;
        TableLayoutCache cache;
        fx.ctx.tables = &cache;
        std::vector<PlacedLine> placed;
        for (std::uint64_t line = 2; line < 5; ++line) placed.push_back({layout_note(e, fx.ctx, LineIdx(line)), line, 0.0f});
        const float inset = placed.back().layout.marker.column_inset;
        EXPECT_EQ(inset > 0.0f, !prefix.empty());
        const TextColumn column{100.0f, fx.ctx.available_width};
        const std::vector<TableScrollbar> bars = table_scrollbars(table_context(e), e.table_scroll, placed, column);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_FLOAT_EQ(bars[0].track.left, column.left + inset);
        EXPECT_FLOAT_EQ(bars[0].track.right, column.left + column.width);
        EXPECT_NEAR(bars[0].overflow, placed.back().layout.marker.column_x->back() + inset - column.width, 0.01f);
        // Scrolled to its end, its right edge meets the column's.
        e.table_scroll[LineIdx(2)] = 1e6f;
        const LineLayout scrolled = layout_note(e, fx.ctx, LineIdx(4));
        EXPECT_NEAR(scrolled.indent + scrolled.marker.column_x->back(), fx.ctx.available_width, 0.01f);
    }
}

TEST(ItemBlocks, DiagramsStandUnderTheirItemsText) {
    const Case cases[] = {
        {"bullet", "- a\n\n  ```mermaid\n  graph TD\n  ```\n", 0, 2, true},
        {"number", "1. a\n   ```mermaid\n   graph TD\n   ```\n", 0, 1, true},
        {"nested", "- a\n  - b\n    ~~~mermaid\n    graph TD\n    ~~~\n", 1, 2, true},
        {"at the left edge", "- a\n\n```mermaid\ngraph TD\n```\n", 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MermaidOnly languages;
        EditorParams params;
        params.diagrams = &languages;
        NoteEditor e = new_note_editor(Document(c.note), 1);
        parse_note(e, params);
        ASSERT_EQ(e.lists.drawn_blocks.size(), 1u);
        ASSERT_EQ(e.lists.drawn_blocks.front().first.value, c.block);
        LayoutFixture fx;
        test::RefusingDiagrams refusing;
        fx.ctx.diagrams = &refusing;
        fx.ctx.drawn_blocks = &e.lists.drawn_blocks;
        const float under = c.in_item ? item_text_start(e, fx.ctx, c.item) : 0.0f;
        const LineLayout first = layout_note(e, fx.ctx, LineIdx(c.block));
        ASSERT_TRUE(first.figure);
        EXPECT_NEAR(first.indent, under, 0.5f);
        // The refusal takes the whole room it is given: the column right of the item's text.
        EXPECT_NEAR(first.indent + first.figure->left + first.figure->width, fx.ctx.available_width, 0.5f);
    }
}

}  // namespace
}  // namespace tavrik::note_layout
