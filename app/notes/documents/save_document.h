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
#include <string_view>

namespace tavrik {

struct App;

// The heading a new note's name follows: the first of the body's first 5 lines (after the
// front matter) that starts with "# ", its line counted from the top of the whole text.
struct FirstHeading {
    std::size_t line = 0;  // 0-based
    std::string text;
    friend bool operator==(const FirstHeading&, const FirstHeading&) = default;
};
std::optional<FirstHeading> first_heading(std::string_view text);

// None when the note was written or queued, or had nothing to write (read-only, unchanged,
// the same version already being written, or frames being recorded); otherwise
// "Couldn't save {}: {}", which is also on the status line.
std::optional<std::string> save_document(App& app, std::size_t note, bool force, double now);

}  // namespace tavrik
