#pragma once
// Writing an open note tab to its file. In this build every save writes at once on the UI
// thread (the background path of the autosave comes with the note operations): an atomic
// write, the file's new stamp, the saved version, and the text kept as a version in the
// vault's history.

#include <cstddef>
#include <optional>
#include <string>

namespace tavrik {

struct App;

// None when the note was written or had nothing to write (read-only, unchanged, or frames
// being recorded); otherwise "Couldn't save {}: {}", which is also on the status line.
std::optional<std::string> save_document(App& app, std::size_t note, bool force, double now);

}  // namespace tavrik
