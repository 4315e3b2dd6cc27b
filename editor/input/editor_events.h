#pragma once
// The editor's input events one at a time: clipboard, typed and composed text, and keys, with
// the menus, the find bar and tables taking keys first, and the guard that keeps the front
// matter's fences whole.

#include "editor/model/note_editor.h"
#include "ui/kit/gui/input_event.h"

namespace tavrik {

void handle_editor_event(NoteEditor& editor, NoteEditorContext& context, const InputEvent& event);

// A menu key (Up, Down, Tab, Enter, Escape without modifiers) offered to the open slash or
// link menu; true when the menu consumed it.
bool slash_menu_key(NoteEditor& editor, NoteEditorContext& context, Key key);
bool link_menu_key(NoteEditor& editor, NoteEditorContext& context, Key key);

// After a typed "/" or "[": open the slash or link menu when the trigger stands where a menu
// may open.
void check_slash_trigger(NoteEditor& editor);
void check_link_trigger(NoteEditor& editor);
// After an inserted snippet: either trigger.
void check_menu_triggers(NoteEditor& editor);

// The find and replace commands: the bar opens, with the selection as its query when it is one
// line; the replace row only on a writable note.
void open_find_bar(NoteEditor& editor, bool replace, bool writable);
// Escape or the bar's close: the options are remembered for the next opening.
void close_find_bar(NoteEditor& editor);

// A bare web address pasted as text: "http://" or "https://", at least 9 bytes, no white space.
bool is_bare_address(std::string_view text);

}  // namespace tavrik
