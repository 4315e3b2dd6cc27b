// Markdown typed as a person writes it, key by key through the editor's own event handler and
// command runner, and the note's text it leaves.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "editor/input/editor_commands.h"
#include "editor/tests/key_helpers.h"

namespace tavrik {
namespace {

using commands::Command;
using test::EditorFixture;
using test::press;
using test::send;

// Types `keys` one character at a time; "⏎" is Return, "⇥" Tab, "⇤" Shift+Tab, and "•", "№"
// and "☐" run the bulleted list, numbered list and task commands.
void type_keys(EditorFixture& f, std::string_view keys) {
    for (std::size_t i = 0; i < keys.size();) {
        const std::string_view rest = keys.substr(i);
        const std::pair<std::string_view, Command> commands[] = {
            {"•", Command::BulletList}, {"№", Command::NumberedList}, {"☐", Command::ToggleTask}};
        bool ran = false;
        for (const auto& [token, command] : commands) {
            if (!rest.starts_with(token)) continue;
            run_editor_command(f.editor, *f.ctx, command);
            parse_note(f.editor, f.params);
            i += token.size();
            ran = true;
        }
        if (ran) continue;
        if (rest.starts_with("⏎")) {
            press(f, Key::Enter);
            i += std::string_view("⏎").size();
        } else if (rest.starts_with("⇥")) {
            press(f, Key::Tab);
            i += std::string_view("⇥").size();
        } else if (rest.starts_with("⇤")) {
            press(f, Key::Tab, test::mods(false, true));
            i += std::string_view("⇤").size();
        } else {
            std::size_t n = 1;
            while (i + n < keys.size() && (static_cast<unsigned char>(keys[i + n]) & 0xC0) == 0x80) ++n;
            send(f, InputEvent::typed(std::string(keys.substr(i, n))));
            i += n;
        }
    }
}

TEST(TypedMarkdown, KeySequencesGiveTheTextTyped) {
    struct Case {
        const char* name;
        const char* start;  // "‸" marks the caret
        const char* keys;
        const char* text;
    };
    const Case cases[] = {
        {"a table typed row by row", "‸", "| a | b |⏎|---|---|⏎| 1 | 2 |", "| a | b |\n|---|---|\n| 1 | 2 |"},
        {"a table with aligned columns", "‸", "|x|y|⏎|:--|--:|⏎|1|2|", "|x|y|\n|:--|--:|\n|1|2|"},
        {"a fence in a bullet item", "‸", "- item⏎```⏎code⏎```", "- item\n  ```\n  code\n  ```"},
        {"a tilde fence in a numbered item", "‸", "1. item⏎~~~⏎code⏎~~~", "1. item\n   ~~~\n   code\n   ~~~"},
        {"Return after a rule", "‸", "* * *⏎below rule", "* * *\nbelow rule"},
        {"Return after a dash rule", "‸", "- - -⏎below", "- - -\nbelow"},
        {"a table row added in table mode", "| a | b |\n|---|---|\n| 1 | 2 |‸", "⏎| 3 | 4 |",
         "| a   | b   |\n| --- | --- |\n| 1   | 2   |\n| 3   | 4   |"},
        {"an empty cell typed between pipes", "| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 |‸", "⏎| x || z |",
         "| a   | b   | c   |\n| --- | --- | --- |\n| 1   | 2   | 3   |\n| x   |     | z   |"},
        {"Tab in a row being typed asks for the table", "| a | b |\n|---|---|\n| 1‸", "⇥2",
         "| a   | b   |\n| --- | --- |\n| 1   | 2   |"},
        {"Return in a row being typed adds a row", "| a | b |\n|---|---|\n| 1 | 2‸", "⏎x",
         "| a   | b   |\n| --- | --- |\n| 1   | 2   |\n| x   |     |"},
        {"a pipe inside a cell's text stays text", "|h|\n|-|\n|‸x|", "a|",
         "| h   |\n| --- |\n| a\\|x |"},
        {"a fence in a bullet item", "‸", "- item⏎```⏎code⏎```", "- item\n  ```\n  code\n  ```"},
        {"a tilde fence in a numbered item", "‸", "1. item⏎~~~⏎code⏎~~~", "1. item\n   ~~~\n   code\n   ~~~"},
        {"a fence in a nested item", "‸", "- a⏎⇥b⏎```", "- a\n\t- b\n\t  ```"},
        {"a fence as an item's first line stays", "‸", "- ```", "- ```"},
        {"a fence in a task item", "‸", "- [ ] task⏎```", "- [ ] task\n  ```"},
        {"Return after a rule", "‸", "* * *⏎below rule", "* * *\nbelow rule"},
        {"Return after a dash rule", "‸", "- - -⏎below", "- - -\nbelow"},
        {"nested with a tab", "‸", "- a⏎⇥b⏎⇤c", "- a\n\t- b\n- c"},
        {"a numbered item nested with a tab starts at 1, and counts on when taken out", "‸", "1. outer⏎⇥inner⏎next⏎⇤back",
         "1. outer\n\t1. inner\n\t2. next\n2. back"},
        {"a nested numbered item below its sibling keeps its number", "1. a\n\t1. b\n2. ‸c", "⇥",
         "1. a\n\t1. b\n\t2. c"},
        {"a numbered item taken out under a bullet keeps its number", "- a\n\t3. ‸b", "⇤", "- a\n3. b"},
        {"a fence and text in a nested numbered item", "‸", "1. a⏎⇥b⏎```⏎x⏎```⏎after",
         "1. a\n\t1. b\n\t   ```\n\t   x\n\t   ```\n\t   after"},
        {"bulleted list over a task list", "«- [ ] task one\n- [ ] task two»", "•", "- task one\n- task two"},
        {"numbered list over a numbered task list", "«1. [ ] one\n2. [x] two»", "№", "1. one\n2. two"},
        {"numbered list over a task list", "«- [ ] one\n- [ ] two»", "№", "1. [ ] one\n2. [ ] two"},
        {"task over a bulleted list", "«- one\n- two»", "☐", "- [ ] one\n- [ ] two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f(c.start);
        type_keys(f, c.keys);
        EXPECT_EQ(f.text(), c.text);
    }
}

// The fence moved into the item goes back with the backticks typed: no undo step leaves the
// fence behind a marker, and redo brings it back where it was moved to.
TEST(TypedMarkdown, FenceInAnItemUndoesWithItsTyping) {
    EditorFixture f("‸");
    type_keys(f, "- item⏎");
    const std::string before = f.text();
    type_keys(f, "```");
    ASSERT_EQ(f.text(), "- item\n  ```");
    run_editor_command(f.editor, *f.ctx, Command::Undo);
    parse_note(f.editor, f.params);
    EXPECT_EQ(f.text(), before);
    run_editor_command(f.editor, *f.ctx, Command::Redo);
    parse_note(f.editor, f.params);
    EXPECT_EQ(f.marks(), "- item\n  ```‸");
}

}  // namespace
}  // namespace tavrik
