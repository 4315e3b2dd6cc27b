#pragma once
// Reading open documents again when their files changed on disk, as long as the tab holds
// nothing unsaved. A file's stamp (modification time and length) is compared first; only a
// changed stamp leads to a read, and a read that finds the same bytes changes only the stamp.

#include <mutex>
#include <optional>
#include <string>

#include "core/board/board.h"
#include "core/vault/note_entry.h"
#include "shared/blake3.h"

namespace tavrik {

struct App;
struct OpenBoard;
struct OpenNote;

inline constexpr double kDiskCheckEvery = 0.5;  // seconds, unless forced

// A board larger than a frame reads (kBoardReadInFrame) changed on disk: a worker reads and
// parses it, and a later frame puts the new board in its tab (one undo point), unless the tab
// was edited meanwhile. A drawing is read again in the frame, which keeps the element being
// edited.
struct BoardReloadJob {
    std::mutex lock;
    bool done = false;
    std::optional<FileStamp> before;  // the tab's stamp before, put back when the tab was edited
    // Set by the worker: whether the file was read, the board it makes or else its text, and
    // the text's digest.
    bool read = false;
    std::optional<Board> board;
    std::optional<std::string> text;
    Blake3Digest digest{};
};

// `now` is the frame clock; `force` when the window gains focus.
void reload_changed_documents(App& app, bool force, double now);

// A note tab whose file went from its path follows the file when another program moved it: to
// the one note the index knows elsewhere, open in no tab, with the stamp and the bytes the tab
// last read or wrote. True when the file is still nowhere the tab can go; the person is then
// told once that it is gone.
bool note_file_gone(App& app, OpenNote& note, double now);
// The same for a board or drawing tab (an OpenDrawing when `drawing`): it follows the one file of
// its kind in the vault's tree, open in no tab, with that stamp and those bytes. Both first take
// the moves of an open remote vault's sync, so a save never writes a place the sync moved away.
bool board_file_gone(App& app, OpenBoard& record, bool drawing, double now);

// The note, board and drawing tabs whose files an open remote vault's sync moved (a rename or
// move made on the server, or a copy set beside a clash) follow them at once: the sync knows it
// is the same page or file, so no scan has to find it, and the tab's page stays its own.
void follow_remote_moves(App& app, double now);

}  // namespace tavrik
