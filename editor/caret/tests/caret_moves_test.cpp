#include <gtest/gtest.h>

#include "editor/caret/caret_moves.h"
#include "editor/input/editor_commands.h"
#include "editor/tests/key_helpers.h"

namespace tavrik {
namespace {

using test::EditorFixture;
using test::mods;
using test::press;

TEST(CaretMoves, PageRows) {
    EXPECT_EQ(page_rows(600.0f, 16.0f), 20u);
    EXPECT_EQ(page_rows(60.0f, 16.0f), 1u);  // smaller than three rows
    EXPECT_EQ(page_rows(0.0f, 16.0f), 1u);
    EXPECT_EQ(page_rows(NAN, 16.0f), 1u);
}

struct KeyCase {
    const char* name;
    std::string before;
    Key key;
    Modifiers modifiers;
    std::string after;
    std::size_t wrap = 1000;
};

void run_cases(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        EditorFixture f(c.before, c.wrap);
        press(f, c.key, c.modifiers);
        EXPECT_EQ(f.marks(), c.after) << c.name;
    }
}

TEST(CaretMoves, HomeAndEndOnLaidOutRows) {
    run_cases({
        {"End on a wrapped row stops before its trailing blank", "he‸llo world foo", Key::End, {},
         "hello‸ world foo", 8},
        {"End on the last row goes to the line end before CRLF", "hello world f‸oo\r\nnext", Key::End, {},
         "hello world foo‸\r\nnext", 8},
        {"Home on the second row goes to its start", "hello wor‸ld foo", Key::Home, {}, "hello ‸world foo", 8},
        {"Shift+End with two carets on one row leaves one selection", "a‸b‸cd", Key::End, mods(false, true),
         "a\u00abbcd\u00bb"},
        {"Ctrl+End goes to the end of the note", "a‸b\ncd", Key::End, mods(true), "ab\ncd‸"},
        {"Ctrl+Shift+Home extends to the start", "ab\nc‸d", Key::Home, mods(true, true), "\u00bbab\nc\u00abd"},
    });
}

TEST(CaretMoves, UpAndDownKeepTheGoal) {
    EditorFixture f("abcdef‸gh\nab\nabcdefgh");
    press(f, Key::ArrowDown);
    EXPECT_EQ(f.marks(), "abcdefgh\nab‸\nabcdefgh");
    press(f, Key::ArrowDown);
    EXPECT_EQ(f.marks(), "abcdefgh\nab\nabcdef‸gh");
    press(f, Key::ArrowDown);
    EXPECT_EQ(f.marks(), "abcdefgh\nab\nabcdefgh‸");
    EditorFixture g("ab‸c");
    press(g, Key::ArrowUp);
    EXPECT_EQ(g.marks(), "‸abc");
    // Within a wrapped line the rows are steps of their own.
    EditorFixture w("hel‸lo world foo", 8);
    press(w, Key::ArrowDown);
    EXPECT_EQ(w.marks(), "hello wor‸ld foo");
}

TEST(CaretMoves, AddCursorAboveOnTheFirstLineMergesAtZero) {
    EditorFixture f("ab‸c\ndef");
    add_cursor_vertical(f.editor, f.layout, true);
    EXPECT_EQ(f.marks(), "‸ab‸c\ndef");
    add_cursor_vertical(f.editor, f.layout, true);
    EXPECT_EQ(f.editor.doc.selections().size(), 2u);
}

TEST(CaretMoves, HiddenTagsAreSteppedOver) {
    const std::string open = "<span style=\"color:red\">";
    run_cases({
        {"Right before a hidden opening tag passes it and the first shown character",
         "a ‸" + open + "red</span> b", Key::ArrowRight, {}, "a " + open + "r‸ed</span> b"},
        {"Left after a hidden closing tag passes it and the last shown character",
         "a " + open + "red</span>‸ b", Key::ArrowLeft, {}, "a " + open + "re‸d</span> b"},
        {"two adjacent tags are crossed in one press", "‸<font color=\"red\"><span style=\"color:red\">x</span></font>",
         Key::ArrowRight, {}, "<font color=\"red\"><span style=\"color:red\">x‸</span></font>"},
        {"Ctrl+Right from before the tag stops after the word as shown",
         "a ‸" + open + "red</span> b", Key::ArrowRight, mods(true), "a " + open + "red‸</span> b"},
        {"Ctrl+Right at the last visible boundary falls back on the raw text",
         open + "red</span>‸ b", Key::ArrowRight, mods(true), open + "red</span> b‸"},
    });
    // With formatting off nothing is adjusted.
    EditorFixture f("a ‸" + open + "red</span>");
    f.editor.live_preview = false;
    press(f, Key::ArrowRight);
    EXPECT_EQ(f.marks(), "a <‸" + open.substr(1) + "red</span>");
}

TEST(CaretMoves, WordDeletion) {
    const std::string open = "<span style=\"color:red\">";
    run_cases({
        {"raw word deletion on a line without tags", "one two‸", Key::Backspace, mods(true), "one ‸"},
        {"forward raw word deletion", "‸one two", Key::Delete, mods(true), "‸ two"},
        {"after a word on a formatted line the visible step bounds the deletion",
         "x " + open + "red</span>‸", Key::Backspace, mods(true), "x ‸"},
        {"the visible step stops inside the span's words", "x " + open + "one two</span>‸", Key::Backspace,
         mods(true), "x " + open + "one </span>‸"},
    });
}

// While the front matter shows as its properties summary none of its text is on screen, and
// no move or added caret puts a caret into it: the caret stops at the start of the body. Once a
// caret is in the block (it then shows as text), or the setting shows it as text, moves go
// through it.
TEST(CaretMoves, NoMoveGoesIntoTheFrontMatterBehindItsSummary) {
    using commands::Command;
    const std::string fm = "---\ntitle: a\n---\n";
    struct Case {
        const char* name;
        std::string before;
        Key key;
        Modifiers modifiers;
        std::string after;
        bool as_text = false;
        // Run in place of the key (as its chord would run it).
        std::optional<Command> command;
    };
    const Modifiers shift = mods(false, true);
    const Modifiers cmd_alt = mods(true, false, true);
    const std::vector<Case> cases = {
        {"Ctrl+Home", fm + "bo\u2038dy\nmore", Key::Home, mods(true), fm + "\u2038body\nmore"},
        {"Ctrl+Shift+Home", fm + "bo\u2038dy\nmore", Key::Home, mods(true, true), fm + "\u00bbbo\u00abdy\nmore"},
        {"Up on the first body line", fm + "bo\u2038dy\nmore", Key::ArrowUp, {}, fm + "\u2038body\nmore"},
        {"Shift+Up on the first body line", fm + "bo\u2038dy\nmore", Key::ArrowUp, shift,
         fm + "\u00bbbo\u00abdy\nmore"},
        {"Page Up near the top", fm + "body\nmo\u2038re", Key::PageUp, {}, fm + "\u2038body\nmore"},
        {"Left at the body start", fm + "\u2038body", Key::ArrowLeft, {}, fm + "\u2038body"},
        {"Shift+Left at the body start", fm + "\u2038body", Key::ArrowLeft, shift, fm + "\u2038body"},
        {"Ctrl+Left at the body start", fm + "\u2038body", Key::ArrowLeft, mods(true), fm + "\u2038body"},
        {"two carets meet at the body start", fm + "bo\u2038dy\nmo\u2038re", Key::Home, mods(true),
         fm + "\u2038body\nmore"},
        {"Down moves as ever", fm + "bo\u2038dy\nmore", Key::ArrowDown, {}, fm + "body\nmo\u2038re"},
        {"Ctrl+Home from inside the block shown as text", "---\nti\u2038tle: a\n---\nbody", Key::Home,
         mods(true), "\u2038---\ntitle: a\n---\nbody"},
        {"Up inside the block shown as text", "---\nti\u2038tle: a\n---\nbody", Key::ArrowUp, {},
         "--\u2038-\ntitle: a\n---\nbody"},
        {"Ctrl+Home with properties shown as text", fm + "bo\u2038dy", Key::Home, mods(true),
         "\u2038" + fm + "body", true},
        {"Up with properties shown as text", fm + "bo\u2038dy", Key::ArrowUp, {}, "---\ntitle: a\n--\u2038-\nbody",
         true},
        {"a caret added above the first body line", fm + "bo\u2038dy\nmore", Key::ArrowUp, cmd_alt,
         fm + "\u2038bo\u2038dy\nmore", false, Command::AddCursorAbove},
        {"a caret added above the body start merges", fm + "\u2038body", Key::ArrowUp, cmd_alt, fm + "\u2038body",
         false, Command::AddCursorAbove},
        {"a caret added below as ever", fm + "bo\u2038dy\nmore", Key::ArrowDown, cmd_alt,
         fm + "bo\u2038dy\nmo\u2038re", false, Command::AddCursorBelow},
        {"a caret added above with properties shown as text", fm + "bo\u2038dy", Key::ArrowUp, cmd_alt,
         "---\ntitle: a\n--\u2038-\nbo\u2038dy", true, Command::AddCursorAbove},
        {"the next occurrence wraps around to the body", fm + "a x \u00aba\u00bb", Key::D, mods(true),
         fm + "\u00aba\u00bb x \u00aba\u00bb", false, Command::SelectNextOccurrence},
        {"the next occurrence only in the block adds nothing", fm + "x \u00aba\u00bb", Key::D, mods(true),
         fm + "x \u00aba\u00bb", false, Command::SelectNextOccurrence},
        {"the next occurrence in the block shown as text", fm + "x \u00aba\u00bb", Key::D, mods(true),
         "---\ntitle: \u00aba\u00bb\n---\nx \u00aba\u00bb", true, Command::SelectNextOccurrence},
    };
    for (const Case& c : cases) {
        EditorFixture f(c.before);
        f.editor.focused = true;
        f.editor.properties_as_text = c.as_text;
        if (c.command) {
            run_editor_command(f.editor, *f.ctx, *c.command);
            parse_note(f.editor, f.params);
        } else {
            press(f, c.key, c.modifiers);
        }
        EXPECT_EQ(f.marks(), c.after) << c.name;
    }

    // Typing after Ctrl+Home writes into the body; the property keeps its key.
    EditorFixture f(fm + "body\u2038");
    f.editor.focused = true;
    press(f, Key::End, mods(true));
    press(f, Key::Home, mods(true));
    test::send(f, InputEvent::typed("TOP "));
    EXPECT_EQ(f.marks(), fm + "TOP \u2038body");
}

TEST(CaretMoves, WholeLineSelections) {
    Document doc = test::doc_with_marks("o‸ne\ntwo\nth‸ree");
    auto lines = whole_line_selections(doc);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].anchor, CharIdx(0));
    EXPECT_EQ(lines[0].head, CharIdx(4));
    EXPECT_EQ(lines[1].head, CharIdx(13));
}

}  // namespace
}  // namespace tavrik
