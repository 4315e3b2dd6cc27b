// Table editing through the note editor: commands, keys, pastes and the tidy, each undone
// back to the exact text and selections.

#include <gtest/gtest.h>

#include "editor/input/editor_commands.h"
#include "editor/input/table_hooks.h"
#include "editor/tests/key_helpers.h"

namespace tavrik {
namespace {

using commands::Command;
using test::EditorFixture;
using test::press;
using test::send;

// Untidy on purpose: undo must bring back the old formatting too.
const std::string kNote = "Intro\n\n|h1|h2|h3|\n|--|:-:|--:|\n|a|10|x|\n|b|9‸|y|\n|c|11|z|\n\nend";

void expect_undo_restores(EditorFixture& f, const std::string& before, std::size_t steps) {
    const std::string after = f.marks();
    ASSERT_NE(after, before);
    ASSERT_EQ(f.editor.doc.undo_stack().size(), steps + 1);
    ASSERT_TRUE(f.editor.doc.undo());
    parse_note(f.editor, f.params);
    EXPECT_EQ(f.marks(), before);
    ASSERT_TRUE(f.editor.doc.redo());
    parse_note(f.editor, f.params);
    EXPECT_EQ(f.marks(), after);
}

TEST(TableEditing, EveryCommandUndoesExactly) {
    const Command commands[] = {
        Command::TableRowAbove,       Command::TableRowBelow,       Command::TableDeleteRow,
        Command::TableDelete,         Command::TableColumnLeft,     Command::TableColumnRight,
        Command::TableDeleteColumn,   Command::TableMoveColumnLeft, Command::TableMoveColumnRight,
        Command::TableAlignLeft,      Command::TableAlignCenter,    Command::TableAlignRight,
        Command::TableSortAscending,  Command::TableSortDescending, Command::DuplicateLine,
        Command::MoveLineUp,          Command::MoveLineDown,        Command::DeleteLine,
    };
    for (Command c : commands) {
        SCOPED_TRACE(static_cast<int>(c));
        EditorFixture f(kNote);
        const std::string before = f.marks();
        run_editor_command(f.editor, *f.ctx, c);
        parse_note(f.editor, f.params);
        expect_undo_restores(f, before, 0);
        EXPECT_TRUE(f.text().starts_with("Intro\n\n") && f.text().ends_with("\n\nend"));
    }
}

TEST(TableEditing, SortExample) {
    EditorFixture f("| k |\n|---|\n| 10‸ |\n| 9 |\n| apple |\n|  |\n| Banana |");
    run_editor_command(f.editor, *f.ctx, Command::TableSortAscending);
    EXPECT_EQ(f.text(), "| k      |\n| ------ |\n| 9      |\n| 10     |\n| apple  |\n| Banana |\n|        |");
    parse_note(f.editor, f.params);
    run_editor_command(f.editor, *f.ctx, Command::TableSortDescending);
    EXPECT_EQ(f.text(), "| k      |\n| ------ |\n| Banana |\n| apple  |\n| 10     |\n| 9      |\n|        |");
}

TEST(TableEditing, KeysAndTypingUndoExactly) {
    struct Step {
        const char* name;
        Key key;
        Modifiers modifiers;
    };
    const Step steps[] = {{"tab adds a row", Key::Tab, {}},
                          {"enter adds a row", Key::Enter, {}},
                          {"escape tidies and leaves", Key::Escape, {}},
                          {"backspace in a cell", Key::Backspace, {}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EditorFixture f("|h1|h2|\n|--|--|\n|a|b‸|\n\nend");
        const std::string before = f.marks();
        press(f, s.key, s.modifiers);
        expect_undo_restores(f, before, 0);
    }
}

TEST(TableEditing, BlockPasteGrowsTheTable) {
    EditorFixture f("| a | b |\n|---|---|\n| 1‸ | 2 |\n\nend");
    const std::string before = f.marks();
    send(f, InputEvent::paste("x\ty\tz\nu\tv\tw\n"));
    EXPECT_EQ(f.text(), "| a   | b   |     |\n| --- | --- | --- |\n| x   | y   | z   |\n| u   | v   | w   |\n\nend");
    expect_undo_restores(f, before, 0);
}

TEST(TableEditing, TidyJoinsTheLastTypingStep) {
    EditorFixture f("| a   | b   |\n| --- | --- |\n| x‸   | y   |\n\nend");
    Instant now = Instant{} + std::chrono::hours(1);
    f.editor.doc.set_clock([&now] { return now; });
    send(f, InputEvent::typed("y"));  // the first keystroke writes the table whole
    now += std::chrono::seconds(2);
    send(f, InputEvent::typed("long"));  // then the row alone, outgrowing its column
    ASSERT_EQ(f.editor.pending_table, LineIdx(0));
    EXPECT_EQ(f.marks(), "| a   | b   |\n| --- | --- |\n| xylong‸ | y   |\n\nend");
    const std::size_t steps = f.editor.doc.undo_stack().size();
    tidy_pending_table(f.editor);
    parse_note(f.editor, f.params);
    EXPECT_EQ(f.marks(), "| a      | b   |\n| ------ | --- |\n| xylong‸ | y   |\n\nend");
    EXPECT_FALSE(f.editor.pending_table);
    EXPECT_EQ(f.editor.doc.undo_stack().size(), steps);
    // One undo takes back the tidy together with the typing it joined.
    ASSERT_TRUE(f.editor.doc.undo());
    parse_note(f.editor, f.params);
    EXPECT_EQ(f.marks(), "| a   | b   |\n| --- | --- |\n| xy‸  | y   |\n\nend");
}

}  // namespace
}  // namespace tavrik
