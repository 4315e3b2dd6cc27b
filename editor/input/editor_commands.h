#pragma once
// The editor's commands: the command table's editor entries, commands run by id, snippets with
// their "$0" caret mark, the queued requests, and the small edits the application and plugins
// make on an editor directly.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/note_editor.h"

namespace tavrik {

// Carries out one command; on a read-only note only commands that leave the text alone run.
void run_editor_command(NoteEditor& editor, NoteEditorContext& context, commands::Command command);

// A built-in editor command runs at once; an extra command with a snippet inserts it; any other
// id goes to app_command_requests for the application.
void run_named_command(NoteEditor& editor, NoteEditorContext& context, std::string_view id,
                       const std::vector<commands::ExtraCommand>& extra_commands);

// Takes the whole queue out and runs it in order.
void run_command_queue(NoteEditor& editor, NoteEditorContext& context);

// Whether the command changes the note's text (refused on a read-only note).
bool command_edits_text(commands::Command command);

// Replaces the primary selection by the snippet, the caret at "$0" (or after the text); with
// the block flag the snippet starts a line of its own.
void place_snippet(NoteEditor& editor, std::string_view text, bool block);

// Replaces the primary selection; the caret goes `caret_offset` characters in (or after the
// text).
void replace_selection(NoteEditor& editor, std::string_view text,
                       std::optional<std::size_t> caret_offset);
void set_editor_selection(NoteEditor& editor, CharIdx anchor, CharIdx head);
// A plugin's snippet: consumes the slash marker, then places it.
void insert_snippet_ask(NoteEditor& editor, std::string_view text);

void select_whole_lines(NoteEditor& editor);
// The commands that add a selection put none into the front matter behind its summary row:
// a caret added above the body goes to the body's start, and the next occurrence is not
// looked for in the hidden block.
void add_cursor_vertical(NoteEditor& editor, LineLayout& layout, bool up);
void select_next_occurrence(NoteEditor& editor);

// The position after a footnote definition's "]:" and the blanks after it.
std::optional<CharIdx> footnote_definition_position(const NoteEditor& editor, std::string_view label);
bool properties_row_clickable(const NoteEditor& editor);

// The innermost foldable section holding the caret's line, and folding or unfolding it.
std::optional<std::size_t> fold_at_caret(const NoteEditor& editor);
void toggle_fold(NoteEditor& editor, std::size_t fold_index);

}  // namespace tavrik
