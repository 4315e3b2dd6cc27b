#pragma once
// Open boards and drawings. Their editors come from the boards and drawings subsystems, which
// the application reaches through BoardFiles: a board opens in the board editor, a drawing in
// the drawing editor (drawing_tab_editor.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/process/tabs/tab_groups.h"
#include "core/board/board.h"
#include "core/excalidraw/drawing_library.h"
#include "editor/board/board_keys.h"
#include "editor/board/board_ui.h"
#include "core/vault/note_entry.h"
#include "core/vault/vault_tree.h"
#include "shared/blake3.h"
#include "shared/result.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

struct BoardLoadJob;
struct BoardReloadJob;
struct BoardSaveJob;

// What the board menus read of a card.
struct BoardCardInfo {
    std::string type;  // "text", "file", "link", "group", or an unknown type's own name
    std::optional<std::string> color;
    std::optional<std::string> file;  // file cards: the vault path
    std::optional<std::string> url;   // link cards
    // Text cards made for a plugin's card kind: (plugin id, kind key).
    std::optional<std::pair<std::string, std::string>> plugin_kind;
};

// What the board menus read of an arrow.
struct BoardArrowInfo {
    std::optional<std::string> label;
    std::optional<std::string> color;
    bool start_head = false;
    bool end_head = true;
    std::optional<std::string> route;    // styleAttributes "pathfindingMethod"
    std::optional<std::string> pattern;  // styleAttributes "path"
};

// A file card's vault path to the path it moved to; none when it didn't move.
using CardPathChange = std::function<std::optional<std::string>(const std::string&)>;

// The editor state of one open board or drawing. Boards answer the menu queries and
// operations; every edit records an undo point first and moves the revision.
class BoardEditor {
public:
    virtual ~BoardEditor() = default;
    // Moved by every edit.
    virtual std::uint64_t revision() const = 0;
    // The whole file: JSON Canvas for a board, Excalidraw JSON for a drawing.
    virtual std::string write_text() const = 0;
    // write_text as it is now, made later on any thread (a worker's save); none when the editor
    // can't take its contents cheaply, and is saved with write_text on this thread.
    virtual std::optional<std::function<std::string()>> text_to_write() const { return std::nullopt; }
    enum class Reload : std::uint8_t { Unreadable, Same, Replaced };
    // Puts a newly read file in place of what is shown (one undo point for a board; a drawing
    // keeps the element being edited); Same when the file shows what is shown already.
    virtual Reload reload(std::string_view text) = 0;
    // As reload, with a board made elsewhere (a plugin's change) instead of a file's text.
    virtual Reload replace_board(Board board);

    // Draws the board in the area for one frame.
    virtual BoardResponse show(const ImRect&, const BoardParams&) { return {}; }
    // What reading the file left out (entries and values a save would drop); such a board is
    // shown read-only and never saved.
    virtual std::size_t losses() const { return 0; }
    // Changes are refused: the file lost something on reading, or a newer file couldn't be read.
    virtual bool read_only() const { return false; }
    // The board itself, or the text card being edited in it, has the keyboard.
    virtual bool focused() const { return false; }
    virtual bool text_focused() const { return false; }

    // Board queries. The board itself; none for a drawing.
    virtual const Board* board() const { return nullptr; }
    virtual std::vector<std::string> selection() const { return {}; }
    virtual std::optional<BoardCardInfo> card(std::string_view) const { return std::nullopt; }
    virtual std::optional<BoardArrowInfo> arrow(std::string_view) const { return std::nullopt; }
    virtual std::optional<BoardPoint> pointer_point() const { return std::nullopt; }
    virtual BoardPoint view_centre() const { return {}; }
    // The text form of the selected cards and arrows; none when nothing is selected.
    virtual std::optional<std::string> copy_selection() const { return std::nullopt; }

    // Board operations. Tools: 0 select and move, 1 pan, 2 text card, 3 group, 4 arrow.
    virtual void set_tool(std::uint8_t) {}
    virtual void focus_canvas() {}
    virtual void add_text_card(std::string_view, BoardPoint) {}
    virtual void add_group(BoardPoint) {}
    virtual void start_editing(std::string_view) {}
    virtual void delete_selection() {}
    virtual void duplicate_selection() {}
    virtual void bring_to_front() {}
    virtual void send_to_back() {}
    virtual void select_all() {}
    // A board key's command, run while the board itself has the keyboard.
    virtual void run_key(BoardKey) {}
    // The items with those ids become the selection (a plugin's pick).
    virtual void select_by_ids(const std::vector<std::string>&) {}
    // Centres the view on the card and selects it alone; false when there is no such card.
    virtual bool reveal_card(std::string_view) { return false; }
    virtual void show_everything() {}
    virtual void set_selection_color(std::optional<std::string>) {}
    virtual void set_arrowheads(std::string_view, bool, bool) {}
    virtual void set_arrow_style(std::string_view, std::string_view, std::optional<std::string>) {}

    // Files dropped on the board: where the board puts a new card, whether a text card is being
    // edited (links then go into it), and a card for a vault file at a point with a size.
    virtual BoardPoint new_card_point() const { return view_centre(); }
    virtual bool editing_text_card() const { return false; }
    virtual void insert_into_text_card(std::string_view) {}
    virtual void add_file_card(std::string_view, BoardPoint, float, float) {}
    // A card made elsewhere (a plugin's card kind), appended and selected in one undo step.
    virtual void add_card(BoardNode) {}
    // File cards follow moved vault items, in one undo step; false when nothing changed.
    virtual bool repoint_file_cards(const CardPathChange&) { return false; }
    // A warning for the user, once: (heading, text).
    virtual std::optional<std::pair<std::string, std::string>> take_notice() { return std::nullopt; }
};

class BoardFiles {
public:
    virtual ~BoardFiles() = default;
    // An error holds the reader's message.
    virtual Result<std::unique_ptr<BoardEditor>> open_board(std::string_view text, std::uint64_t gui_id) = 0;
    // A file of only white space opens as a blank drawing.
    virtual Result<std::unique_ptr<BoardEditor>> open_drawing(std::string_view text, std::uint64_t gui_id) = 0;
};

// Boards open in the board editor, drawings in the drawing editor, drawn with the app's own
// theme and face (read at every frame; they outlive the files).
std::shared_ptr<BoardFiles> board_and_drawing_files(const Theme& theme, const FontFace& face);

struct OpenBoard {
    std::optional<FileStamp> file_stamp;
    std::optional<Blake3Digest> file_digest;  // of the text as last read or written
    std::filesystem::path path;
    std::unique_ptr<BoardEditor> editor;
    TabId tab_id = 0;
    std::uint64_t saved_revision = 0;
    std::uint64_t seen_revision = 0;
    double changed_at = 0.0;  // frame clock: when the autosave first saw the current revision
    std::optional<double> unsaved_since;  // when the autosave first saw it changed since its save
    // Its file was found gone from the disk and the person was told; cleared once it is back.
    bool gone_told = false;
    // The tree's change count last looked through for where its gone file went.
    std::optional<std::uint64_t> gone_looked_up;
    // An autosave being written by a worker (board_saves.h); its outcome is taken by a later frame.
    std::shared_ptr<BoardSaveJob> saving;
    // A large board being read and parsed by a worker (board_loads.h); the editor meanwhile
    // draws "Loading…" and changes nothing.
    std::shared_ptr<BoardLoadJob> loading;
    // A large board changed on disk being read again by a worker (reload_changed.h); the tab
    // shows and edits what it had until a later frame takes the new board in.
    std::shared_ptr<BoardReloadJob> reloading;
    bool changed() const { return editor && editor->revision() != saved_revision; }
};

// A drawing's record has the same fields; a separate type keeps the lists apart.
struct OpenDrawing : OpenBoard {};

// Boards: core's is_board_path; drawings: is_drawing_path (core/excalidraw/drawing_library.h).

// The GUI ids of board and drawing canvases: ("board" | "drawing", tab id) hashed, never 0.
std::uint64_t board_canvas_id(TabId tab);
std::uint64_t drawing_canvas_id(TabId tab);

}  // namespace tavrik
