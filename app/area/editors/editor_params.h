#pragma once
// What a note pane lends the note editor each frame, and the two rules it is made with: whether
// the editor may take typed keys, and how many spaces one indent step types.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "editor/model/note_editor.h"

namespace tavrik {

struct App;
struct OpenNote;
class WordChecker;

// A dialog or overlay drawn over the window takes its keys: a pending dialog, a plugin dialog
// waiting, the board export, new-vault dialog, version compare, lightbox, settings window,
// tag-rename / replace-in-all-notes dialog, the app's file picker or a context menu.
bool modal_open(const App& app);
// True only while nothing modal is open over the editors, nor the welcome tour.
bool keys_free(const App& app);

// With spaces for indents: the width rounded to a whole number (halves away from zero) and kept
// within 1 to 8. None when tabs are used.
std::optional<std::uint8_t> indent_step(bool indent_spaces, float indent_width);

// The note's folder: the parent of a path whose last part is a name, "." or ".."; none when the
// path has no such parent.
std::optional<std::filesystem::path> note_folder(const std::filesystem::path& note);

// The parameters for one note; `speller` is the frame's checker (none when no checker runs),
// handed on only when spell checking is on and the note may be edited.
EditorParams note_editor_params(App& app, const OpenNote& note, WordChecker* speller);
// The same for any file shown in a note editor (a board's text cards).
EditorParams file_editor_params(App& app, const std::filesystem::path& file, bool read_only, WordChecker* speller);

}  // namespace tavrik
