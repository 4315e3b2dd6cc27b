#pragma once
// The one place where the editor hands keys, typed text, clipboard events and commands to the
// table layer. Each answers true when the caret was in a table cell and the table took it;
// false leaves the input to the editor's ordinary handling.

#include <string_view>

#include "ui/shell/commands/command_table.h"
#include "ui/kit/gui/key.h"

namespace tavrik {

struct NoteEditor;
struct EditorOutput;
struct TableEditRequest;
struct TableContext;

// The editor's fields the table layer reads and keeps, borrowed for one operation.
TableContext table_context(NoteEditor& editor);

// A key press with one selection whose head lies in a table cell.
bool table_key(NoteEditor& editor, Key key, const Modifiers& modifiers);
// Typed or composed text (no line break) at a caret in a cell.
bool table_cell_text(NoteEditor& editor, std::string_view text);
// Cut with one selection in a cell; a selection reaching outside the table is no table cut.
bool table_cut(NoteEditor& editor, EditorOutput& output);
// Pasted text holding tabs or line feeds, at a caret in a cell.
bool table_block_paste(NoteEditor& editor, std::string_view text);
// An editor command with the caret in a table cell: the row and column commands act on the
// table. False when the command has no table form or the caret is in no cell.
bool table_command(NoteEditor& editor, commands::Command command);
// Tidies the table typing left half-aligned, joined with the last undo step: in the frame once
// the user pauses, clicks or leaves, and before the note is saved.
void tidy_pending_table(NoteEditor& editor);
// A table-menu pick addressed to a cell.
void apply_table_command(NoteEditor& editor, const TableEditRequest& request);

}  // namespace tavrik
