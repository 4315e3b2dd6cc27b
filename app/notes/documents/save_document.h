#pragma once
// Writing an open note tab to its file. A forced save (and the save of a note still named
// from its title) writes at once on the UI thread; the autosave queues the write on the
// app's path writers and takes its outcome back in a later frame (app/notes/documents/note_writes.h).
// Around the write: the automatic properties set at save, the kept undo history, the versions
// kept in the vault's history, the index and search entries, and the rename of a new note
// to its title.

#include <cstddef>
#include <optional>
#include <string>

namespace tavrik {

struct App;

// None when the note was written or queued, or had nothing to write (read-only, unchanged,
// the same version already being written, or frames being recorded); otherwise
// "Couldn't save {}: {}", which is also on the status line.
std::optional<std::string> save_document(App& app, std::size_t note, bool force, double now);

}  // namespace tavrik
