#pragma once
// Note, board and drawing paths as a plugin script writes them, with or without an extension and a
// leading "./", turned into the document's full path in the open vault. A bare name gets the
// kind's extension; a name of another kind of file is refused.

#include <filesystem>
#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

struct App;

// A note as a script names it: "Ideas" is Ideas.md, "a/b.txt" stays a/b.txt. "there's no vault
// open", "“…” isn't a path in the vault" (an absolute path too), or "“…” isn't a note" for a
// board, drawing, picture, PDF, audio or video file. The file need not exist.
Result<std::filesystem::path> plugin_note_path(const App& app, std::string_view text);

// "there's no vault open", "“…” isn't a path in the vault", or "“…” isn't a board (a .canvas
// file)" for a name of a note, drawing, picture, PDF, audio or video file.
Result<std::filesystem::path> plugin_board_path(const App& app, std::string_view text);
// As plugin_board_path, for ".excalidraw" drawings.
Result<std::filesystem::path> plugin_drawing_path(const App& app, std::string_view text);

// An existing text file of the vault to show in a tab, or the note the text names ("Agenda"
// finds Agenda.md). Boards, drawings, pictures, PDFs, audio, video and files that aren't
// UTF-8 text or hold a NUL byte are refused.
Result<std::filesystem::path> plugin_text_file_path(const App& app, std::string_view text);

// Writes a closed board or drawing for a script, making its folders; a file new to the vault
// has the vault scanned again so it shows in the tree. The error is the write's own text.
Result<void> write_plugin_document(App& app, const std::filesystem::path& path, std::string_view text);

}  // namespace tavrik
