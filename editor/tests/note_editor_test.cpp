#include <gtest/gtest.h>

#include "editor/input/editor_commands.h"
#include "editor/model/drawn_languages.h"
#include "editor/tests/editor_fixture.h"

namespace tavrik {
namespace {

using commands::Command;
using test::EditorFixture;

using Renderers = test::TestRenderers;

TEST(NoteEditor, StartsWithNothingParsedAndAnIdThatIsNeverZero) {
    NoteEditor e = new_note_editor(Document("# a"), 0);
    EXPECT_EQ(e.widget_id, 1u);
    EXPECT_FALSE(e.parse_current);
    EXPECT_FALSE(e.find);
    EXPECT_EQ(e.slash_menu.phase, SlashMenuPhase::Closed);
    EXPECT_EQ(e.link_menu.phase, LinkMenuPhase::Closed);
    EXPECT_EQ(e.viewport_height, 600.0f);
    EXPECT_EQ(e.body_font_size, 16.0f);
    EXPECT_TRUE(e.live_preview);
    EXPECT_EQ(e.last_scroll, -std::numeric_limits<double>::infinity());
    EXPECT_NE(note_editor_id(0), 0u);
    EXPECT_NE(note_editor_id(1), note_editor_id(2));
}

TEST(NoteEditor, CodeLanguageChangeAloneReparses) {
    EditorFixture f("a *b*");
    ASSERT_TRUE(f.editor.parse_current);
    set_code_language(f.editor, std::nullopt);
    EXPECT_TRUE(f.editor.parse_current);
    set_code_language(f.editor, "rust");
    EXPECT_FALSE(f.editor.parse_current);
    parse_note(f.editor, f.params);
    EXPECT_TRUE((*f.editor.parsed_lines)[0].runs.empty());
    set_code_language(f.editor, "rust");
    EXPECT_TRUE(f.editor.parse_current);
}

TEST(NoteEditor, RemoteCaretsKeepAnEqualList) {
    NoteEditor e = new_note_editor(Document("abc"), 3);
    std::vector<RemoteCaret> carets{{"Ann", CharIdx(1), CharIdx(2), 5.0, 0xff0000ff}};
    set_remote_carets(e, carets);
    const RemoteCaret* held = e.remote_carets.data();
    set_remote_carets(e, carets);
    EXPECT_EQ(e.remote_carets.data(), held);
    carets[0].moved_at = 6.0;
    set_remote_carets(e, carets);
    EXPECT_EQ(e.remote_carets[0].moved_at, 6.0);
}

TEST(NoteEditor, LineShowsFormattingByBlock) {
    Renderers renderers;
    EditorFixture f("text\n```mermaid\ngraph\n```\nx\n\n| a | b |\n| - | - |\n| 1 | 2 |\n");
    f.params.diagrams = &renderers;
    f.editor.parse_current = false;
    parse_note(f.editor, f.params);
    ASSERT_EQ(f.editor.lists.drawn_blocks.size(), 1u);
    ASSERT_EQ(f.editor.lists.table_ranges.size(), 1u);
    // A caret on the block's middle line reveals all three lines; the others stay formatted.
    f.editor.doc.set_selection(Selection::caret(f.editor.doc.line_start(LineIdx(2))));
    for (std::size_t l : {1, 2, 3}) EXPECT_FALSE(line_shows_formatting(f.editor, LineIdx(l))) << l;
    EXPECT_TRUE(line_shows_formatting(f.editor, LineIdx(0)));
    // A caret in a table reveals nothing.
    f.editor.doc.set_selection(Selection::caret(f.editor.doc.line_start(LineIdx(8)) + 2));
    EXPECT_TRUE(line_shows_formatting(f.editor, LineIdx(8)));
    f.editor.live_preview = false;
    EXPECT_FALSE(line_shows_formatting(f.editor, LineIdx(8)));
    EXPECT_FALSE(line_shows_formatting(f.editor, LineIdx(0)));
}

TEST(CommandQueue, RunsInOrderThenEmpties) {
    EditorFixture f("«word»");
    push_editor_command(f.editor, EditorCommand::run(Command::Bold));
    push_editor_command(f.editor, EditorCommand::run(Command::Italic));
    run_command_queue(f.editor, *f.ctx);
    EXPECT_EQ(f.text(), "***word***");
    EXPECT_TRUE(f.editor.command_queue.empty());
}

TEST(CommandQueue, ReadOnlyRefusesEditsBeforeTheDocument) {
    EditorFixture f("«word» two");
    ASSERT_TRUE(f.editor.doc.replace_range(CharIdx(7), CharIdx(8), "O").ok());
    ASSERT_TRUE(f.editor.doc.undo());
    f.editor.doc.set_selection(Selection{CharIdx(0), CharIdx(4), std::nullopt});
    const auto version = f.editor.doc.change_counter();
    const auto undo = f.editor.doc.undo_stack().size();
    f.params.read_only = true;
    for (EditorCommand c : {EditorCommand::run(Command::Bold), EditorCommand::run(Command::Undo),
                            EditorCommand::run(Command::Redo), EditorCommand::run(Command::DeleteLine),
                            EditorCommand::snippet("x", false), EditorCommand::of(EditorCommand::Kind::Cut),
                            EditorCommand::of(EditorCommand::Kind::Paste),
                            EditorCommand::replace_if_unchanged("word", "w", CharIdx(0), CharIdx(4))})
        push_editor_command(f.editor, c);
    run_command_queue(f.editor, *f.ctx);
    EXPECT_EQ(f.text(), "word two");
    EXPECT_EQ(f.editor.doc.change_counter(), version);
    EXPECT_EQ(f.editor.doc.undo_stack().size(), undo);
    EXPECT_EQ(f.editor.doc.redo_stack().size(), 1u);
    EXPECT_FALSE(f.output.paste_requested);
    // Selection-only commands still run.
    push_editor_command(f.editor, EditorCommand::run(Command::SelectAll));
    push_editor_command(f.editor, EditorCommand::of(EditorCommand::Kind::Copy));
    run_command_queue(f.editor, *f.ctx);
    EXPECT_EQ(f.marks(), "\u00abword two\u00bb");
    EXPECT_EQ(f.output.copied_text, "word two");
}

TEST(CommandQueue, ReplaceIfUnchangedComparesTheExpectedText) {
    EditorFixture f("a teh b‸");
    f.editor.saved_selections = std::pair{std::vector<Selection>{Selection::caret(CharIdx(3))}, 0};
    // The text moved: nothing happens, the snapshot stays.
    push_editor_command(f.editor, EditorCommand::replace_if_unchanged("teh", "the", CharIdx(1), CharIdx(4)));
    push_editor_command(f.editor, EditorCommand::replace_if_unchanged("teh", "the", CharIdx(5), CharIdx(99)));
    run_command_queue(f.editor, *f.ctx);
    EXPECT_EQ(f.text(), "a teh b");
    ASSERT_TRUE(f.editor.saved_selections);
    push_editor_command(f.editor, EditorCommand::replace_if_unchanged("teh", "the", CharIdx(2), CharIdx(5)));
    run_command_queue(f.editor, *f.ctx);
    EXPECT_EQ(f.text(), "a the b");
    EXPECT_FALSE(f.editor.saved_selections);
    EXPECT_EQ(f.editor.doc.undo_stack().size(), 1u);
}

TEST(CommandQueue, RestoreSelectionsTakesTheSnapshotOnce) {
    EditorFixture f("abc‸");
    push_editor_command(f.editor, EditorCommand::of(EditorCommand::Kind::RestoreSelections));
    run_command_queue(f.editor, *f.ctx);
    EXPECT_EQ(f.marks(), "abc‸");
    f.editor.saved_selections = std::pair{std::vector<Selection>{Selection::caret(CharIdx(1))}, 0};
    push_editor_command(f.editor, EditorCommand::of(EditorCommand::Kind::RestoreSelections));
    run_command_queue(f.editor, *f.ctx);
    EXPECT_EQ(f.marks(), "a‸bc");
    EXPECT_FALSE(f.editor.saved_selections);
}

TEST(NamedCommands, BuiltInsThenSnippetsThenTheApplication) {
    EditorFixture f("‸x");
    std::vector<commands::ExtraCommand> extras;
    commands::ExtraCommand bold = commands::make_command("bold", "Insert", "Not bold");
    bold.snippet = commands::Snippet{"NOT", false};
    commands::ExtraCommand sig = commands::make_command("insert.sig", "Insert", "Signature");
    sig.snippet = commands::Snippet{"-- $0 --", false};
    commands::ExtraCommand plain = commands::make_command("plugin.run", "Plugin", "Run");
    extras = {bold, sig, plain};

    run_named_command(f.editor, *f.ctx, "select_all", extras);
    run_named_command(f.editor, *f.ctx, "bold", extras);
    EXPECT_EQ(f.text(), "**x**");  // the built-in, never the extra with its id
    f.editor.doc.set_selection(Selection::caret(CharIdx(0)));
    run_named_command(f.editor, *f.ctx, "insert.sig", extras);
    EXPECT_EQ(f.marks(), "-- ‸ --**x**");
    run_named_command(f.editor, *f.ctx, "plugin.run", extras);
    run_named_command(f.editor, *f.ctx, "new_note", extras);
    run_named_command(f.editor, *f.ctx, "unknown.id", extras);
    EXPECT_EQ(f.editor.app_command_requests,
              (std::vector<std::string>{"plugin.run", "new_note", "unknown.id"}));
}

}  // namespace
}  // namespace tavrik
