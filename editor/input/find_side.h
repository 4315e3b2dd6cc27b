#pragma once
// The editor's side of the find bar: the per-frame search over the note, and carrying out the
// bar's answers (next, previous, close, replace, replace all) on the note.

#include "editor/find/find_state.h"

namespace tavrik {

struct NoteEditor;

// Searches again only when the text, the query or an option changed since the last search; a
// match to jump to becomes the only selection.
void run_find(NoteEditor& editor);

// Replace and Replace all do nothing on a read-only note.
void find_bar_action(NoteEditor& editor, FindAction action, bool writable);

}  // namespace tavrik
