#include "editor/table/table_keys.h"

#include <gtest/gtest.h>

#include "editor/table/tests/table_fixture.h"

namespace tavrik {
namespace {

using test::TableFixture;

Modifiers mods(bool shift = false, bool ctrl = false, bool alt = false) {
    Modifiers m;
    m.shift = shift;
    m.ctrl = m.command = ctrl;
    m.alt = alt;
    return m;
}

struct KeyCase {
    const char* name;
    const char* before;
    Key key;
    Modifiers modifiers;
    bool handled;
    const char* after;  // nullptr: unchanged
};

constexpr const char* T = "| ab  | cd  |\n| --- | --- |\n";

std::string with(const char* body) { return std::string(T) + body; }

TEST(TableKeys, Table) {
    const KeyCase cases[] = {
        {"down keeps the column", "| a^b  | cd  |\n| --- | --- |\n| x   | yz  |", Key::ArrowDown, mods(), true,
         "| ab  | cd  |\n| --- | --- |\n| x^   | yz  |"},
        {"up from the header passes", "| a^b  | cd  |\n| --- | --- |\n| x   | yz  |", Key::ArrowUp, mods(), false, nullptr},
        {"ctrl+down passes", "| a^b  | cd  |\n| --- | --- |\n| x   | yz  |", Key::ArrowDown, mods(false, true), false, nullptr},
        {"alt+down passes", "| a^b  | cd  |\n| --- | --- |\n| x   | yz  |", Key::ArrowDown, mods(false, false, true), false, nullptr},
        {"right inside", "| a^b  | cd  |\n| --- | --- |", Key::ArrowRight, mods(), true, "| ab^  | cd  |\n| --- | --- |"},
        {"right at the end goes to the next cell", "| ab^  | cd  |\n| --- | --- |", Key::ArrowRight, mods(), true,
         "| ab  | ^cd  |\n| --- | --- |"},
        {"right from the last cell leaves below", "| ab  | cd  |\n| --- | --- |\n| x   | y^   |\n\nnext", Key::ArrowRight, mods(), true,
         "| ab  | cd  |\n| --- | --- |\n| x   | y   |\n^\nnext"},
        {"right in the note's last cell stays", "| ab  | cd^  |\n| --- | --- |", Key::ArrowRight, mods(), true,
         "| ab  | cd^  |\n| --- | --- |"},
        {"left from the first cell to the line above", "text\n| ^ab  | cd  |\n| --- | --- |", Key::ArrowLeft, mods(), true,
         "text^\n| ab  | cd  |\n| --- | --- |"},
        {"left from the first column to the row above", "| ab  | cd  |\n| --- | --- |\n| ^x   | y   |", Key::ArrowLeft, mods(), true,
         "| ab  | cd^  |\n| --- | --- |\n| x   | y   |"},
        {"shift+right extends", "| ^ab  | cd  |\n| --- | --- |", Key::ArrowRight, mods(true), true,
         "| «a»b  | cd  |\n| --- | --- |"},
        {"ctrl+right to the word's end", "| ^ab cd | x   |\n| ------ | --- |", Key::ArrowRight, mods(false, true), true,
         "| ab^ cd | x   |\n| ------ | --- |"},
        {"tab to the next cell's end", "| a^b  | cd  |\n| --- | --- |", Key::Tab, mods(), true, "| ab  | cd^  |\n| --- | --- |"},
        {"tab wraps to the next row", "| ab  | c^d  |\n| --- | --- |\n| x   | y   |", Key::Tab, mods(), true,
         "| ab  | cd  |\n| --- | --- |\n| x^   | y   |"},
        {"tab from the last cell adds a row", "| ab  | cd  |\n| --- | --- |\n| x   | y^   |", Key::Tab, mods(), true,
         "| ab  | cd  |\n| --- | --- |\n| x   | y   |\n| ^    |     |"},
        {"shift+tab in the first cell stays", "| a^b  | cd  |\n| --- | --- |", Key::Tab, mods(true), true,
         "| a^b  | cd  |\n| --- | --- |"},
        {"shift+tab to the previous row's last cell", "| ab  | cd  |\n| --- | --- |\n| ^x   | y   |", Key::Tab, mods(true), true,
         "| ab  | cd^  |\n| --- | --- |\n| x   | y   |"},
        {"enter adds a row below", "| ab  | c^d  |\n| --- | --- |\n| x   | y   |", Key::Enter, mods(), true,
         "| ab  | cd  |\n| --- | --- |\n|     | ^    |\n| x   | y   |"},
        {"enter in a blank last row leaves the table", "| ab  | cd  |\n| --- | --- |\n| x   | y   |\n| ^    |     |", Key::Enter, mods(), true,
         "| ab  | cd  |\n| --- | --- |\n| x   | y   |\n\n^"},
        {"shift+enter types a break tag", "| ab^  | cd  |\n| --- | --- |", Key::Enter, mods(true), true,
         "| ab<br>^ | cd  |\n| ------ | --- |"},
        {"home", "| ab^  | cd  |\n| --- | --- |", Key::Home, mods(), true, "| ^ab  | cd  |\n| --- | --- |"},
        {"end", "| ^ab  | cd  |\n| --- | --- |", Key::End, mods(), true, "| ab^  | cd  |\n| --- | --- |"},
        {"ctrl+home passes", "| ^ab  | cd  |\n| --- | --- |", Key::Home, mods(false, true), false, nullptr},
        {"escape tidies and leaves", "|ab|c^d|\n|-|-|\n\nx", Key::Escape, mods(), true, "| ab  | cd  |\n| --- | --- |\n^\nx"},
        {"backspace deletes before the caret", "| ab^  | cd  |\n| --- | --- |", Key::Backspace, mods(), true,
         "| a^   | cd  |\n| --- | --- |"},
        {"backspace in the padding only moves", "| ab  ^| cd  |\n| --- | --- |", Key::Backspace, mods(), true,
         "| ab ^ | cd  |\n| --- | --- |"},
        {"backspace at a non-blank row's start moves left", "| ab  | cd  |\n| --- | --- |\n| x   | ^y   |", Key::Backspace, mods(), true,
         "| ab  | cd  |\n| --- | --- |\n| x^   | y   |"},
        {"backspace in a blank row removes it", "| ab  | cd  |\n| --- | --- |\n| x   | y   |\n|     | ^    |\n| z   | w   |", Key::Backspace, mods(), true,
         "| ab  | cd  |\n| --- | --- |\n| x   | y^   |\n| z   | w   |"},
        {"backspace in the header never removes a row", "| ab  | ^    |\n| --- | --- |", Key::Backspace, mods(), true,
         "| ab^  |     |\n| --- | --- |"},
        {"ctrl+backspace deletes a word", "| ab cd^ | x   |\n| ------ | --- |", Key::Backspace, mods(false, true), true,
         "| ab ^ | x   |\n| --- | --- |"},
        {"delete after the caret", "| ^ab  | cd  |\n| --- | --- |", Key::Delete, mods(), true, "| ^b   | cd  |\n| --- | --- |"},
        {"delete at the cell's end does nothing", "| ab^  | cd  |\n| --- | --- |", Key::Delete, mods(), true,
         "| ab^  | cd  |\n| --- | --- |"},
        {"backspace over a selection", "| «ab»  | cd  |\n| --- | --- |", Key::Backspace, mods(), true,
         "| ^    | cd  |\n| --- | --- |"},
        {"right over a colour span",
         "| ^<span style=\"color:red\">a</span> | b   |\n| ---------------------------------- | --- |", Key::ArrowRight, mods(), true,
         "| <span style=\"color:red\">a^</span> | b   |\n| ---------------------------------- | --- |"},
        {"right before a closing colour tag at the text's end leaves the cell",
         "| <span style=\"color:red\">a^</span> | b   |\n| ---------------------------------- | --- |", Key::ArrowRight, mods(), true,
         "| <span style=\"color:red\">a</span> | ^b   |\n| ---------------------------------- | --- |"},
        {"page down passes", "| ^ab  | cd  |\n| --- | --- |", Key::PageDown, mods(), false, nullptr},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture f(c.before);
        const std::string before = f.shown();
        const auto steps = f.doc.undo_stack().size();
        auto ctx = f.ctx();
        EXPECT_EQ(table_key(ctx, c.key, c.modifiers), c.handled);
        EXPECT_EQ(f.shown(), c.after ? std::string(c.after) : before);
        // Every edit is one undo step, and undo brings back text and caret.
        if (f.text() != test::parse_marked(c.before).text) {
            ASSERT_EQ(f.doc.undo_stack().size(), steps + 1);
            ASSERT_TRUE(f.doc.undo());
            EXPECT_EQ(f.shown(), before);
        }
    }
}

TEST(TableKeys, OutsideATableNothingIsHandled) {
    TableFixture f("pla^in\n\n| a |\n| - |");
    auto ctx = f.ctx();
    EXPECT_FALSE(table_key(ctx, Key::Tab, mods()));
    f.doc.set_selections({Selection::caret(CharIdx(12)), Selection::caret(CharIdx(1))}, 0);
    EXPECT_FALSE(table_key(ctx, Key::Tab, mods()));
}

TEST(TableCut, CutsCellTextRowsOrOrdinaryText) {
    {
        TableFixture f(with("| «xy»  | z   |"));
        auto ctx = f.ctx();
        EXPECT_EQ(table_cut(ctx), "xy");
        EXPECT_EQ(f.shown(), with("| ^    | z   |"));
    }
    {
        TableFixture f(with("| xy  | z^   |\n| q   | r   |"));
        auto ctx = f.ctx();
        EXPECT_EQ(table_cut(ctx), "| xy  | z   |\n");
        EXPECT_EQ(f.shown(), with("| q   | r^   |"));
    }
    {
        TableFixture f("| a^b  | cd  |\n| --- | --- |");
        auto ctx = f.ctx();
        EXPECT_EQ(table_cut(ctx), std::nullopt);
        EXPECT_EQ(f.text(), "| ab  | cd  |\n| --- | --- |");
    }
    {
        // A selection from text above into a cell: copied and removed as ordinary text.
        TableFixture f("te«xt\n\n| ab  | cd  |\n| --- | --- |\n| x»y  | z   |");
        auto ctx = f.ctx();
        EXPECT_EQ(table_cut(ctx), "xt\n\n| ab  | cd  |\n| --- | --- |\n| x");
        EXPECT_EQ(f.shown(), "te^y  | z   |");
        ASSERT_TRUE(f.doc.undo());
        EXPECT_EQ(f.text(), "text\n\n| ab  | cd  |\n| --- | --- |\n| xy  | z   |");
    }
}

TEST(TableBlockPaste, FillsCellsAndGrowsTheTable) {
    {
        TableFixture f(with("| ^x   | y   |"));
        auto ctx = f.ctx();
        ASSERT_TRUE(table_block_paste(ctx, "1\t2\t3\r\n4 | 5\t6\n\n"));
        EXPECT_EQ(f.shown(),
                  "| ab     | cd  |     |\n| ------ | --- | --- |\n| 1      | 2   | 3   |\n| 4 \\| 5 | 6^   |     |");
        EXPECT_EQ(f.doc.undo_stack().back().kind, StepKind::other);
        ASSERT_TRUE(f.doc.undo());
        EXPECT_EQ(f.shown(), with("| ^x   | y   |"));
    }
    {
        TableFixture f("plain^");
        auto ctx = f.ctx();
        EXPECT_FALSE(table_block_paste(ctx, "a\tb"));
    }
    {
        // Nothing but line breaks: nothing to put into cells, the cell keeps its text.
        TableFixture f(with("| ^x   | y   |"));
        auto ctx = f.ctx();
        EXPECT_FALSE(table_block_paste(ctx, "\r\n\n"));
        EXPECT_EQ(f.shown(), with("| ^x   | y   |"));
    }
}

}  // namespace
}  // namespace tavrik
