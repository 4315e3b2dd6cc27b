#pragma once
// Open boards and drawings. Their editors come from the boards subsystem, which the
// application reaches through BoardFiles; this build's stand-in refuses every file, so a
// board or drawing tab never opens ("Boards and drawings open in a later build").

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/tabs/tab_groups.h"
#include "core/vault/note_entry.h"
#include "core/vault/vault_tree.h"
#include "shared/result.h"

namespace tavrik {

// The editor state of one open board or drawing.
class BoardEditor {
public:
    virtual ~BoardEditor() = default;
    // Moved by every edit.
    virtual std::uint64_t revision() const = 0;
    // The whole file: JSON Canvas for a board, Excalidraw JSON for a drawing.
    virtual std::string write_text() const = 0;
    enum class Reload : std::uint8_t { Unreadable, Same, Replaced };
    // Puts a newly read file in place of what is shown (one undo point for a board; a drawing
    // keeps the element being edited); Same when the file shows what is shown already.
    virtual Reload reload(std::string_view text) = 0;
};

class BoardFiles {
public:
    virtual ~BoardFiles() = default;
    // An error holds the reader's message.
    virtual Result<std::unique_ptr<BoardEditor>> open_board(std::string_view text, std::uint64_t gui_id) = 0;
    // A file of only white space opens as a blank drawing.
    virtual Result<std::unique_ptr<BoardEditor>> open_drawing(std::string_view text, std::uint64_t gui_id) = 0;
};

inline constexpr std::string_view kBoardsNotInBuild = "Boards and drawings open in a later build";
std::shared_ptr<BoardFiles> boards_not_in_build();

struct OpenBoard {
    std::optional<FileStamp> file_stamp;
    std::filesystem::path path;
    std::unique_ptr<BoardEditor> editor;
    TabId tab_id = 0;
    std::uint64_t saved_revision = 0;
    std::uint64_t seen_revision = 0;
    double changed_at = 0.0;  // frame clock: when the autosave first saw the current revision
    bool changed() const { return editor && editor->revision() != saved_revision; }
};

// A drawing's record has the same fields; a separate type keeps the lists apart.
struct OpenDrawing : OpenBoard {};

// ".canvas" and ".excalidraw", ASCII case-insensitive.
inline bool is_board_path(const std::filesystem::path& path) { return is_board_file(path.generic_string()); }
inline bool is_drawing_path(const std::filesystem::path& path) { return is_drawing_file(path.generic_string()); }

// The GUI ids of board and drawing canvases: ("board" | "drawing", tab id) hashed, never 0.
std::uint64_t board_canvas_id(TabId tab);
std::uint64_t drawing_canvas_id(TabId tab);

}  // namespace tavrik
