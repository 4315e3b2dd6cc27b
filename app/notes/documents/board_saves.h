#pragma once
// Writing open boards and drawings back to their files, and the autosave stage for them.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "shared/blake3.h"

namespace tavrik {

struct App;

// A board's autosave written by a worker: the board's contents are taken in the frame that
// starts it, and the text is made, checked against the file and written off the UI thread
// through the vault's Fs. A later frame takes the outcome: the saved revision, or the failure
// told as a save's is. While one is written the board starts no other; a save asked for then
// (Ctrl+S, a close, the quit) waits for it first, so writes land in the order they were taken.
struct BoardSaveJob {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::filesystem::path path;
    std::uint64_t revision = 0;
    // Set by the worker.
    std::optional<std::string> error;
    bool unchanged = false;  // the file already holds the text: nothing written
    bool kept_other = false;  // another program's text went to Recently deleted first
    Blake3Digest digest{};
};

// None when written or unchanged (or while frames are recorded); otherwise
// "Couldn't save {stem}: {error}", which is also on the status line.
std::optional<std::string> save_board(App& app, std::size_t index, double now);
std::optional<std::string> save_drawing(App& app, std::size_t index, double now);

// Saves each changed board, then drawing, the autosave delay after the last change a frame
// saw; a board inside the vault is written by a worker (BoardSaveJob). A failed save is tried again one delay later, not in every frame. Returns the seconds
// until a document waits no longer (a frame is wanted then), or none.
std::optional<double> autosave_boards_and_drawings(App& app, double now);

}  // namespace tavrik
