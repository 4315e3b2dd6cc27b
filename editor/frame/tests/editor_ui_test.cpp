#include "editor/frame/editor_ui.h"

#include <gtest/gtest.h>

#include "editor/frame/tests/frame_fixture.h"
#include "editor/view/text_column.h"

namespace tavrik {
namespace {

using test::FrameFixture;

TEST(EditorUi, QuietFrameAnswersAnEmptyResponse) {
    FrameFixture f("# Title\n\nSome text\u2038 here.\n");
    f.frame();
    const EditorResponse& r = f.response;
    EXPECT_FALSE(r.link);
    EXPECT_TRUE(r.commands.empty());
    EXPECT_FALSE(r.gallery);
    EXPECT_FALSE(r.drawn_blocks);
    EXPECT_FALSE(r.file_to_open);
    EXPECT_FALSE(r.picture);
    EXPECT_FALSE(r.context_word);
    EXPECT_FALSE(r.media);
    EXPECT_FALSE(r.table_menu);
    EXPECT_FALSE(r.context_menu.requested);
    EXPECT_FALSE(r.open_properties);
    EXPECT_TRUE(f.harness.painted_rect("Title"));
}

TEST(EditorUi, ClickPlacesTheCaretAndTypingEdits) {
    FrameFixture f("first line\nsecond line\n");
    const ImRect second = *f.harness.painted_rect("second line");
    f.click(ImVec2(second.Max.x + 40.0f, second.GetCenter().y));
    EXPECT_TRUE(f.editor.focused);
    EXPECT_EQ(f.marks(), "first line\nsecond line\u2038\n");
    f.harness.type("!");
    f.frame();
    EXPECT_EQ(f.text(), "first line\nsecond line!\n");
}

TEST(EditorUi, ReadOnlyNoteRefusesQueuedEdits) {
    FrameFixture f("plain \u00abtext\u00bb\n");
    f.params.read_only = true;
    const auto redo = f.editor.doc.redo_stack().size();
    push_editor_command(f.editor, EditorCommand::run(commands::Command::Bold));
    f.frame();
    EXPECT_EQ(f.text(), "plain text\n");
    EXPECT_EQ(f.editor.doc.redo_stack().size(), redo);
}

TEST(EditorUi, CommandQueuedDuringTheQueueWaitsForTheNextFrame) {
    FrameFixture f("a\u2038\n");
    push_editor_command(f.editor, EditorCommand::snippet("b", false));
    f.frame();
    EXPECT_EQ(f.text(), "ab\n");
    EXPECT_TRUE(f.editor.command_queue.empty());
}

// One key a frame, so the frame's table caret rule runs between keys: the delimiter row
// parses as one while it is typed, and the caret typing it must stay where it is.
TEST(EditorUi, TableTypedRowByRowKeyAFrame) {
    FrameFixture f("\n");
    const ImRect first = *f.harness.painted_rect("");
    f.click(ImVec2(first.Min.x + 5.0f, first.GetCenter().y));
    ASSERT_TRUE(f.editor.focused);
    for (const char c : std::string("| a | b |\n|---|---|\n| 1 | 2 |")) {
        if (c == '\n') f.harness.tap(Key::Enter);
        else f.harness.type(std::string(1, c));
        f.frame();
    }
    EXPECT_EQ(f.text(), "| a | b |\n|---|---|\n| 1 | 2 |\n");
}

// Placed by a move rather than by typing, a caret on the delimiter row goes to the header.
TEST(EditorUi, CaretInsideTheDelimiterRowGoesToTheHeader) {
    FrameFixture f("| a | b |\n|--\u2038-|---|\n| 1 | 2 |\n");
    f.frame();
    EXPECT_EQ(f.marks(), "| \u2038a | b |\n|---|---|\n| 1 | 2 |\n");
}

// The caret at the end of a wide table three items in scrolls the table so that the caret stays
// inside the text column, which the table shares with the items' room.
TEST(EditorUi, ACaretInAWideTableInAListItemStaysInTheColumn) {
    std::string row = "|", delimiter = "|";
    for (int i = 0; i < 14; ++i) {
        row += " a wide cell |";
        delimiter += "---|";
    }
    const std::string in(6, ' ');
    FrameFixture f("- top\n  - b\n    - c\n\n" + in + row + "\n" + in + delimiter + "\n" + in + row);
    const ImRect top = *f.harness.painted_rect("top");
    f.click(ImVec2(top.Max.x - 2.0f, top.GetCenter().y));
    ASSERT_TRUE(f.editor.focused);
    f.harness.tap(Key::End, Modifiers::ctrl_only());
    f.frame();
    const PlatformOutput out = f.frame();
    ASSERT_TRUE(out.ime_position);
    EXPECT_GT(f.editor.table_scroll[LineIdx(4)], 0.0f);
    const ImRect c = *f.harness.painted_rect("c");
    EXPECT_GE(out.ime_position->x, c.Min.x);
    EXPECT_LE(out.ime_position->x, 40.0f + 720.0f);
}

// Scrolled sideways as far as the wheel goes, a wide table three items in ends at the text
// column's right edge: it scrolls by what it overflows the room right of the items' text, the
// same table at the left edge by what it overflows the column.
TEST(EditorUi, AWideTableInAListItemScrollsToTheColumnsEdge) {
    std::string row = "|", delimiter = "|";
    for (int i = 0; i < 14; ++i) {
        row += " a wide cell |";
        delimiter += "---|";
    }
    // The farthest a wheel over the table's first row scrolls it.
    auto farthest = [](FrameFixture& f, std::uint64_t first, float y) {
        f.harness.pointer_move(ImVec2(300.0f, y));
        f.frame();
        f.harness.push(InputEvent::scroll({-100000, 0}));
        f.frame();
        return f.editor.table_scroll[LineIdx(first)];
    };
    FrameFixture left(row + "\n" + delimiter + "\n" + row + "\n\nend");
    const float at_left = farthest(left, 0, 60.0f);
    ASSERT_GT(at_left, 0.0f);
    const std::string in(6, ' ');
    FrameFixture nested("- top\n  - b\n    - c\n\n" + in + row + "\n" + in + delimiter + "\n" + in + row + "\n\nend");
    // How far in the item's text stands from a paragraph's at the left edge.
    const ImRect c = *nested.harness.painted_rect("c");
    const float inset = c.Min.x - nested.harness.painted_rect("end")->Min.x;
    ASSERT_GT(inset, 60.0f);
    EXPECT_NEAR(farthest(nested, 4, c.Max.y + 60.0f), at_left + inset, 1.5f);
}

TEST(TextColumn, GeometryOfNotesCodeFilesAndCards) {
    struct Case {
        TextColumnInput in;
        float left, width;
    };
    const Case cases[] = {
        // Centred and at most the line width wide.
        {{0, 1000, 16, 720, false, false, 1}, 140, 720},
        // Narrower than 2 x 40 + 12 + 120: still 120 wide, centred.
        {{0, 150, 16, 720, false, false, 1}, 15, 120},
        // Code file of 12 lines: three digits of gutter.
        {{0, 800, 16, 720, false, true, 12}, std::round(3 * 16 * 0.78f * 0.62f + 28), 800 - 20 - 12 - std::round(3 * 16 * 0.78f * 0.62f + 28)},
        // Code file of 12345 lines: five digits.
        {{0, 800, 16, 720, false, true, 12345}, std::round(5 * 16 * 0.78f * 0.62f + 28), 800 - 20 - 12 - std::round(5 * 16 * 0.78f * 0.62f + 28)},
        // A board card at zoom 1: margins of 14, no strip, any width above 1.
        {{0, 100, 16, 1e30f, true, false, 1}, 14, 72},
    };
    for (const Case& c : cases) {
        const TextColumnGeometry g = text_column_geometry(c.in);
        EXPECT_FLOAT_EQ(g.left, c.left);
        EXPECT_FLOAT_EQ(g.width, c.width);
    }
    EXPECT_FLOAT_EQ(text_column_geometry({0, 100, 16, 720, true, false, 1}).block_outset, 10.0f);
    EXPECT_FLOAT_EQ(text_column_geometry({0, 100, 8, 720, true, false, 1}).block_outset, 3.0f);
    EXPECT_FLOAT_EQ(text_column_geometry({0, 100, 40, 720, true, false, 1}).block_outset, 16.0f);
}

}  // namespace
}  // namespace tavrik
