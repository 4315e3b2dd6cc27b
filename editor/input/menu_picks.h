#pragma once
// The editor's side of the slash and link menus: what was typed after the trigger, and
// applying a chosen row.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/menus/link_menu.h"
#include "editor/menus/slash_menu.h"

namespace tavrik {

struct NoteEditor;
struct EditorParams;
struct NoteEditorContext;

// The text between the "/" and the caret while one caret follows the recorded "/".
std::optional<std::string> slash_query(const NoteEditor& editor);

// Closes the menu; a command item removes "/" and the query and runs the command, a snippet
// item replaces them by its snippet.
void pick_slash_item(NoteEditor& editor, NoteEditorContext& context, const SlashItem& item);

struct LinkQuery {
    std::vector<LinkCandidate> candidates;
    std::string typed;
    std::optional<std::string> new_note;  // the extra row's name
};

// The rows while one caret follows the recorded "[[" and the typed text is a plausible name.
std::optional<LinkQuery> link_query(const NoteEditor& editor, const EditorParams& params);

// Closes the menu and writes "[[" text "]]" over the typed text (and a "]]" right after it).
void insert_picked_link(NoteEditor& editor, std::string_view text);

}  // namespace tavrik
