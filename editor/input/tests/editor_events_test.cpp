#include <gtest/gtest.h>

#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "editor/input/editor_commands.h"
#include "editor/input/find_side.h"
#include "editor/tests/key_helpers.h"

namespace tavrik {
namespace {

using commands::Command;
using test::EditorFixture;
using test::mods;
using test::press;
using test::send;

struct EventCase {
    const char* name;
    std::string before;
    std::vector<InputEvent> events;
    std::string after;
    std::optional<std::string> copied = std::nullopt;
};

void run_cases(const std::vector<EventCase>& cases) {
    for (const EventCase& c : cases) {
        EditorFixture f(c.before);
        for (const InputEvent& e : c.events) send(f, e);
        EXPECT_EQ(f.marks(), c.after) << c.name;
        if (c.copied) {
            EXPECT_EQ(f.output.copied_text, c.copied) << c.name;
        }
    }
}

InputEvent key(Key k, Modifiers m = {}) { return InputEvent::key_event(k, true, m); }

TEST(EditorEvents, Clipboard) {
    run_cases({
        {"copy on the last line has no line break", "one\ntw‸o", {InputEvent::copy()}, "one\n\u00abtwo\u00bb", "two"},
        {"copy on another line ends with its break", "o‸ne\ntwo", {InputEvent::copy()}, "\u00abone\n\u00bbtwo", "one\n"},
        {"cut with nothing selected removes whole lines", "a\nb‸b\nc", {InputEvent::cut()}, "a\n‸c", "bb\n"},
        {"cut of a selection", "a\u00abbc\u00bbd", {InputEvent::cut()}, "a‸d", "bc"},
    });
}

TEST(EditorEvents, PastingWebAddresses) {
    const std::string url = "https://example.com/a";
    run_cases({
        {"over a one-line selection it makes a link", "see \u00abthe page\u00bb", {InputEvent::paste(" " + url + "\n")},
         "see [the page](" + url + ")‸"},
        {"over a selection across lines it pastes plainly", "\u00aba\nb\u00bb", {InputEvent::paste(url)}, url + "‸"},
        {"after an opening parenthesis it pastes plainly", "[x](‸", {InputEvent::paste(url)}, "[x](" + url + "‸"},
        {"in a code block it pastes plainly", "```\n‸\n```", {InputEvent::paste(url)}, "```\n" + url + "‸\n```"},
        {"an address of eight bytes is plain text", "‸", {InputEvent::paste("https://")}, "https://‸"},
    });
    EditorFixture f("see ‸");
    send(f, InputEvent::paste(url));
    ASSERT_TRUE(f.editor.pending_link_title);
    EXPECT_EQ(f.editor.pending_link_title->first, CharIdx(4));
    EXPECT_EQ(f.editor.pending_link_title->second, url);
    EditorFixture g("[x](‸");
    send(g, InputEvent::paste(url));
    EXPECT_FALSE(g.editor.pending_link_title);
}

TEST(EditorEvents, MenuTriggers) {
    struct Case {
        const char* name;
        std::string before;
        std::string typed;
        bool slash, link;
    };
    const std::vector<Case> cases = {
        {"slash after a letter", "a‸", "/", false, false},
        {"slash at the start", "‸", "/", true, false},
        {"slash after a space", "a ‸", "/", true, false},
        {"slash in a code block", "```\n‸\n```", "/", false, false},
        {"two brackets", "a [‸", "[", false, true},
        {"a third bracket", "a [[‸", "[", false, false},
    };
    for (const Case& c : cases) {
        EditorFixture f(c.before);
        send(f, InputEvent::typed(c.typed));
        EXPECT_EQ(f.editor.slash_menu.phase != SlashMenuPhase::Closed, c.slash) << c.name;
        EXPECT_EQ(f.editor.link_menu.phase != LinkMenuPhase::Closed, c.link) << c.name;
    }
    EditorFixture code("‸");
    set_code_language(code.editor, "rust");
    send(code, InputEvent::typed("/"));
    EXPECT_EQ(code.editor.slash_menu.phase, SlashMenuPhase::Closed);
}

TEST(EditorEvents, SlashMenuKeys) {
    EditorFixture f("‸");
    send(f, InputEvent::typed("/"));
    send(f, InputEvent::typed("head"));
    ASSERT_NE(f.editor.slash_menu.phase, SlashMenuPhase::Closed);
    press(f, Key::ArrowUp);
    EXPECT_EQ(f.editor.slash_menu.selected, 0u);
    for (int i = 0; i < 20; ++i) press(f, Key::ArrowDown);
    const std::size_t last = f.editor.slash_menu.selected;
    press(f, Key::ArrowDown);
    EXPECT_EQ(f.editor.slash_menu.selected, last);
    // Shift+Enter never reaches the menu.
    press(f, Key::Enter, mods(false, true));
    EXPECT_EQ(f.text(), "/head\n");
    EXPECT_NE(f.editor.slash_menu.phase, SlashMenuPhase::Closed);

    // Escape with nothing matching closes and is consumed; Enter then breaks the line.
    EditorFixture g("‸");
    send(g, InputEvent::typed("/"));
    send(g, InputEvent::typed("zzzzqx"));
    press(g, Key::Escape);
    EXPECT_EQ(g.editor.slash_menu.phase, SlashMenuPhase::Closed);
    EditorFixture h("‸");
    send(h, InputEvent::typed("/"));
    send(h, InputEvent::typed("zzzzqx"));
    press(h, Key::Enter);
    EXPECT_EQ(h.editor.slash_menu.phase, SlashMenuPhase::Closed);
    EXPECT_EQ(h.marks(), "/zzzzqx\n‸");

    // Enter applies the chosen row: a heading command replaces the typed "/" text.
    EditorFixture k("‸");
    send(k, InputEvent::typed("/"));
    send(k, InputEvent::typed("heading 1"));
    press(k, Key::Enter);
    EXPECT_EQ(k.editor.slash_menu.phase, SlashMenuPhase::Closed);
    EXPECT_EQ(k.text(), "# ");
}

TEST(EditorEvents, LinkMenuKeysReachTheNewNoteRow) {
    std::vector<VaultTreeNode> tree{{"alpha", "/v/alpha.md", std::nullopt}, {"alps", "/v/alps.md", std::nullopt}};
    VaultIndex index;
    EditorFixture f("see ‸");
    f.params.note_list = &tree;
    f.params.vault_index = &index;
    f.params.vault_root = "/v";
    send(f, InputEvent::typed("["));
    send(f, InputEvent::typed("["));
    send(f, InputEvent::typed("al"));
    for (int i = 0; i < 3; ++i) press(f, Key::ArrowDown);
    press(f, Key::Enter);
    EXPECT_EQ(f.marks(), "see [[al]]‸");
    EXPECT_EQ(f.editor.link_menu.phase, LinkMenuPhase::Closed);

    EditorFixture g("see ‸]]");
    g.params.note_list = &tree;
    g.params.vault_index = &index;
    send(g, InputEvent::typed("["));
    send(g, InputEvent::typed("["));
    send(g, InputEvent::typed("alph"));
    press(g, Key::Tab);
    EXPECT_EQ(g.marks(), "see [[alpha]]‸");
}

TEST(EditorEvents, FrontMatterGuard) {
    const std::string fm = "---\ntitle: a\n---\n";
    EditorFixture f(fm + "‸body");
    const auto undo = f.editor.doc.undo_stack().size();
    press(f, Key::Backspace);
    EXPECT_EQ(f.text(), fm + "body");
    EXPECT_EQ(f.editor.doc.undo_stack().size(), undo);
    EXPECT_TRUE(f.editor.doc.redo_stack().empty());

    EditorFixture g("--‸-\ntitle: a\n---\nbody");
    send(g, InputEvent::typed("x"));
    EXPECT_EQ(g.text(), "---\nxtitle: a\n---\nbody");
    // Typing over the whole text took the front matter away; the line count is still the last
    // layout's for the rest of the frame, and the next letter stays typed.
    EditorFixture k("‸b");
    k.editor.front_matter_lines = 3;
    send(k, InputEvent::typed("a"));
    EXPECT_EQ(k.text(), "ab");
    // Without live preview the guard is off.
    EditorFixture h(fm + "‸body");
    h.editor.live_preview = false;
    press(h, Key::Backspace);
    EXPECT_EQ(h.text(), "---\ntitle: a\n---body");
}

TEST(EditorEvents, Composition) {
    EditorFixture f("ab‸");
    send(f, InputEvent::preedit("k"));
    press(f, Key::Enter);
    press(f, Key::ArrowLeft);
    send(f, InputEvent::typed("z"));
    EXPECT_EQ(f.marks(), "ab‸");
    send(f, InputEvent::commit("\u304b"));
    EXPECT_EQ(f.marks(), "ab\u304b‸");
    EXPECT_FALSE(f.editor.composition_text);
}

TEST(EditorEvents, ACancelledCompositionGivesTheKeysBack) {
    EditorFixture f("ab‸");
    send(f, InputEvent::preedit("ni", CharIdx(1)));
    ASSERT_TRUE(f.editor.composition_text);
    EXPECT_EQ(f.editor.composition_cursor, CharIdx(1));
    // The input method took its composition down without a commit (Escape in it).
    send(f, InputEvent::preedit(""));
    EXPECT_FALSE(f.editor.composition_text);
    EXPECT_FALSE(f.editor.composition_cursor);
    send(f, InputEvent::typed("c"));
    press(f, Key::ArrowLeft);
    EXPECT_EQ(f.marks(), "ab‸c");
}

TEST(EditorEvents, EachCommitIsOneUndoStep) {
    EditorFixture f("‸");
    send(f, InputEvent::typed("a"));
    send(f, InputEvent::typed("b"));
    send(f, InputEvent::preedit("\u4f60"));
    send(f, InputEvent::preedit("\u4f60\u597d"));
    EXPECT_EQ(f.text(), "ab") << "the composition is not in the note";
    send(f, InputEvent::commit("\u4f60\u597d"));
    send(f, InputEvent::typed("c"));
    EXPECT_EQ(f.text(), "ab\u4f60\u597dc");
    ASSERT_TRUE(f.editor.doc.undo());
    EXPECT_EQ(f.text(), "ab\u4f60\u597d");
    ASSERT_TRUE(f.editor.doc.undo());
    EXPECT_EQ(f.text(), "ab");
    ASSERT_TRUE(f.editor.doc.undo());
    EXPECT_EQ(f.text(), "");
}

TEST(EditorEvents, EscapeAndTab) {
    run_cases({
        {"escape collapses one selection to its head", "\u00aba\u00bbb", {key(Key::Escape)}, "a‸b"},
        {"escape keeps only the primary caret", "‸a‸b", {key(Key::Escape)}, "‸ab"},
        {"enter continues a list", "- a‸", {key(Key::Enter)}, "- a\n- ‸"},
        {"shift+enter does not", "- a‸", {key(Key::Enter, mods(false, true))}, "- a\n‸"},
    });
}

TEST(EditorEvents, ReadOnlyRefusesEditsButMoves) {
    EditorFixture f("ab‸c");
    f.params.read_only = true;
    const auto version = f.editor.doc.change_counter();
    for (const InputEvent& e : {InputEvent::typed("x"), InputEvent::paste("y"), InputEvent::cut(),
                                key(Key::Backspace), key(Key::Delete), key(Key::Enter), key(Key::Tab),
                                InputEvent::commit("z")})
        send(f, e);
    EXPECT_EQ(f.text(), "abc");
    EXPECT_EQ(f.editor.doc.change_counter(), version);
    EXPECT_TRUE(f.editor.doc.undo_stack().empty());
    press(f, Key::ArrowLeft);
    EXPECT_EQ(f.marks(), "a‸bc");
}

TEST(EditorCommands, Snippets) {
    struct Case {
        const char* name;
        std::string before;
        Command command;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"divider mid-line", "ab‸cd", Command::Divider, "ab\n\n---\n‸cd"},
        {"divider on an empty line", "x\n‸", Command::Divider, "x\n\n---\n‸"},
        {"code block around a selection", "\u00abcode\u00bb", Command::CodeBlock, "```‸\ncode\n```"},
        {"bold in a table-less line", "\u00abw\u00bb", Command::Bold, "**\u00abw\u00bb**"},
        {"table command outside a table does nothing", "a‸", Command::TableSortAscending, "a‸"},
    };
    for (const Case& c : cases) {
        EditorFixture f(c.before);
        run_editor_command(f.editor, *f.ctx, c.command);
        EXPECT_EQ(f.marks(), c.after) << c.name;
    }
    EditorFixture code("\u00abw\u00bb");
    set_code_language(code.editor, "c");
    run_editor_command(code.editor, *code.ctx, Command::Bold);
    EXPECT_EQ(code.text(), "w");

    EditorFixture date("‸");
    run_editor_command(date.editor, *date.ctx, Command::InsertDate);
    EXPECT_EQ(date.text().size(), 10u);
    EXPECT_EQ(date.text()[4], '-');
    EXPECT_EQ(date.marks().substr(10), "‸");

    EditorFixture r("a\u00abbc\u00bbd");
    replace_selection(r.editor, "", std::nullopt);
    EXPECT_EQ(r.marks(), "a‸d");
}

TEST(EditorCommands, FootnotesPropertiesAndSelections) {
    EditorFixture f("---\ntitle: a\n---\nText[^a].\n\n[^a]:   The note.\n");
    ASSERT_EQ(f.editor.footnote_defs.size(), 1u);
    const std::string label = f.editor.footnote_defs[0].label;
    auto at = footnote_definition_position(f.editor, label);
    ASSERT_TRUE(at);
    EXPECT_EQ(f.editor.doc.rope().slice(*at, *at + 3), "The");
    EXPECT_FALSE(footnote_definition_position(f.editor, "nothing"));

    f.editor.focused = true;
    f.editor.doc.set_selection(Selection::caret(CharIdx(5)));  // in the front matter
    EXPECT_FALSE(properties_row_clickable(f.editor));
    f.editor.doc.set_selection(Selection::caret(CharIdx(22)));
    EXPECT_TRUE(properties_row_clickable(f.editor));
    f.editor.properties_as_text = true;
    EXPECT_FALSE(properties_row_clickable(f.editor));

    set_editor_selection(f.editor, CharIdx(3), CharIdx(9999));
    EXPECT_EQ(f.editor.doc.primary_selection().head, f.editor.doc.len_chars());
    EXPECT_TRUE(f.editor.reveal_request);
}

TEST(EditorCommands, DeleteLineInATableDeletesTheRow) {
    EditorFixture f("| a | b |\n| - | - |\n| 1‸ | 2 |\n| 3 | 4 |\n\nafter");
    run_editor_command(f.editor, *f.ctx, Command::DeleteLine);
    EXPECT_EQ(f.text().find("| 1"), std::string::npos);
    EXPECT_NE(f.text().find("| 3"), std::string::npos);
    EXPECT_NE(f.text().find("after"), std::string::npos);
}

TEST(EditorEvents, CutReachingOutOfATableIsAnOrdinaryCut) {
    EditorFixture f("| a | b |\n| - | - |\n| \u00ab1 | 2 |\n\nafter\u00bb");
    send(f, InputEvent::cut());
    EXPECT_EQ(f.text(), "| a | b |\n| - | - |\n| ");
    EXPECT_EQ(f.output.copied_text, "1 | 2 |\n\nafter");
}

TEST(FindSide, SearchesReplacesAndRemembersOptions) {
    EditorFixture f("note \u00abNote\u00bb note\nNOTE");
    run_editor_command(f.editor, *f.ctx, Command::FindInNote);
    ASSERT_TRUE(f.editor.find);
    run_find(f.editor);
    EXPECT_EQ(f.editor.find->matches.size(), 4u);  // case folded
    EXPECT_EQ(f.marks(), "note \u00abNote\u00bb note\nNOTE");
    f.editor.find->replacement = "x";
    find_bar_action(f.editor, FindAction::ReplaceOne, true);
    run_find(f.editor);
    EXPECT_EQ(f.marks(), "note x \u00abnote\u00bb\nNOTE");
    find_bar_action(f.editor, FindAction::ReplaceAll, true);
    EXPECT_EQ(f.text(), "x x x\nx");
    EXPECT_EQ(f.editor.find->replaced, std::optional<std::size_t>(3));
    ASSERT_TRUE(f.editor.doc.undo());
    EXPECT_EQ(f.text(), "note x note\nNOTE");
    // Read-only: no replacement.
    find_bar_action(f.editor, FindAction::ReplaceAll, false);
    EXPECT_EQ(f.text(), "note x note\nNOTE");
    f.editor.find->match_case = true;
    f.editor.find->regex = true;
    press(f, Key::Escape);
    EXPECT_FALSE(f.editor.find);
    run_editor_command(f.editor, *f.ctx, Command::FindInNote);
    EXPECT_TRUE(f.editor.find->match_case);
    EXPECT_TRUE(f.editor.find->regex);
}

}  // namespace
}  // namespace tavrik
