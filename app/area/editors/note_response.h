#pragma once
// What a note pane does with the editor's report of the frame, in a fixed order: the pasted
// address's title, making the note current, the link, the pictures to show large, the
// properties panel, files and media, the right-click and table menus, then the commands.

#include <cstddef>
#include <optional>

#include "core/value/value.h"
#include "editor/frame/editor_response.h"

namespace tavrik {

struct App;
struct CommandGui;
struct NoteMenuFacts;
struct OpenNote;

// `note` indexes the open notes; `menu_facts` are asked only when a menu is wanted.
void act_on_note_response(App& app, CommandGui& gui, std::size_t note, EditorResponse response, double now);

// What the note's right-click menu shows for the note's carets and the misspelt word.
NoteMenuFacts note_menu_facts(App& app, std::size_t note, const std::optional<ContextWord>& misspelt);

// What a plugin's item in the note's right-click menu is handed: "line" (the primary caret's
// line), "start" and "end" (its selection's bounds) and "path" (inside the vault, else whole).
PlainData editor_menu_target(const App& app, const OpenNote& note);

}  // namespace tavrik
