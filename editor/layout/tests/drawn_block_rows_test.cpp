// A drawn block shows as its picture on its first line; the lines below it take no room and
// are stepped over as one, so a block of 100,000 lines costs a frame no more than a short one.

#include <gtest/gtest.h>

#include <chrono>

#include "editor/layout/display_math.h"
#include "editor/layout/layout_note.h"
#include "editor/layout/tests/layout_fixture.h"
#include "editor/layout/tests/refused_diagram.h"
#include "editor/model/note_editor.h"
#include "editor/parse/parse_note.h"

namespace tavrik::note_layout {
namespace {

using test::LayoutFixture;
using test::MermaidOnly;
using test::note_with_flowchart;
using test::RefusingDiagrams;

TEST(DrawnBlockRows, TheLinesOfADrawnBlockAreSteppedOverAsOne) {
    const int nodes = 100'000;
    MermaidOnly languages;
    EditorParams params;
    params.diagrams = &languages;
    NoteEditor e = new_note_editor(Document(note_with_flowchart(nodes)), 7);
    parse_note(e, params);
    ASSERT_EQ(e.lists.drawn_blocks.size(), 1u);
    const DrawnBlock& block = e.lists.drawn_blocks.front();
    LayoutFixture fx;
    RefusingDiagrams refusing;
    fx.ctx.diagrams = &refusing;
    fx.ctx.drawn_blocks = &e.lists.drawn_blocks;

    // Not focused: every line rendered, the block's picture (here its refusal) on its first line.
    EXPECT_EQ(first_visible_line(e, block.first), block.first);
    for (LineIdx inside : {LineIdx(block.first.value + 1), LineIdx(block.first.value + nodes / 2), block.last})
        EXPECT_EQ(first_visible_line(e, inside), LineIdx(block.last.value + 1)) << inside.value;
    const LineLayout first = layout_note(e, fx.ctx, block.first);
    ASSERT_TRUE(first.figure);
    EXPECT_EQ(first.figure->message, "Not a diagram mermaid can draw");

    // The rows a frame lays out, as the frame pass walks them: a handful, however long the block.
    std::size_t laid = 0;
    float y = 0.0f;
    const std::size_t count = e.doc.rope().len_lines();
    for (LineIdx line = first_visible_line(e, LineIdx(0)); line.value < count && y < 600.0f;
         line = first_visible_line(e, LineIdx(line.value + 1))) {
        y += line_layout_height(layout_note(e, fx.ctx, line)).full;
        ++laid;
    }
    EXPECT_LE(laid, 8u);
    EXPECT_LE(refusing.asked, 2);

    // With the caret inside, the block is its source again, line by line.
    e.focused = true;
    e.doc.set_primary_selection(Selection::caret(e.doc.rope().line_to_char(LineIdx(block.first.value + 5))));
    EXPECT_EQ(first_visible_line(e, LineIdx(block.first.value + 5)), LineIdx(block.first.value + 5));
}

}  // namespace
}  // namespace tavrik::note_layout
