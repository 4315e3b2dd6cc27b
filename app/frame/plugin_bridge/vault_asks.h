#pragma once
// The plugin questions about the vault as a whole: search, tags, a note's properties, folder
// notes and hidden paths. Paths in answers are relative to the vault's root, "/" between parts.

#include <string_view>

#include "script/runtime/host_request.h"

namespace tavrik {

struct App;

// At most 200 hits, each { path, title, snippet }; the search entries are read first when the
// window has not read them yet.
script::AskAnswer search_for_plugin(App& app, const script::ask::SearchNotes& q);
// The notes carrying the tag (a leading "#" dropped), by path.
script::AskAnswer tagged_for_plugin(const App& app, const script::ask::TaggedNotes& q);
// The note's front matter as an object; nothing when the note can't be read.
script::AskAnswer properties_for_plugin(App& app, const script::ask::NoteProperties& q);
// The folder's own note (named like the folder, any letter case); "" is the vault's root.
script::AskAnswer folder_note_for_plugin(App& app, const script::ask::FolderNote& q);
// Hides or shows what is at the path: "there's nothing at “…” in the vault" when nothing is.
script::AskAnswer set_hidden_for_plugin(App& app, const script::ask::SetHidden& q);
// The hidden paths, sorted.
script::AskAnswer hidden_for_plugin(const App& app);

}  // namespace tavrik
