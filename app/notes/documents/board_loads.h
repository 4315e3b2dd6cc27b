#pragma once
// Opening a large board off the UI thread: its tab shows "Loading…" while a worker reads and
// parses the file, and a later frame puts the board in. A tab closed meanwhile drops what the
// worker made; a file that can't be read or parsed closes the tab and is told as a failed open.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shared/blake3.h"

namespace tavrik {

struct App;
struct OpenBoard;
class BoardEditor;
struct FontFace;
struct Theme;

// A board file up to this size is read and parsed in the frame that opens it.
inline constexpr std::uint64_t kBoardReadInFrame = 256 * 1024;

struct BoardLoadJob {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    // Set by the worker: the editor, or the read's or the reader's message.
    std::unique_ptr<BoardEditor> editor;
    std::optional<std::string> error;
    Blake3Digest digest{};
};

// The worker's job taken from its record once done; none while it runs (or when there is none).
template <typename Job>
std::shared_ptr<Job> take_if_done(std::shared_ptr<Job>& slot) {
    if (!slot) return nullptr;
    std::lock_guard hold(slot->lock);
    if (!slot->done) return nullptr;
    return std::move(slot);
}

// What a loading board's tab holds until its board is in: it draws "Loading…", changes
// nothing and is never saved.
std::unique_ptr<BoardEditor> loading_board_editor(const Theme& theme, const FontFace& face);

// Starts reading and parsing the record's file on a worker; the record's editor is the
// loading one until the worker is done. Without a thread the load runs here.
void start_board_load(App& app, OpenBoard& record);

// Puts each board whose load finished into its tab; one that failed closes its tab with
// "Couldn't open {stem}: {error}".
void take_board_loads(App& app, double now);

}  // namespace tavrik
