#pragma once
// Writing open boards and drawings back to their files, and the autosave stage for them.

#include <cstddef>
#include <optional>
#include <string>

namespace tavrik {

struct App;

// None when written or unchanged (or while frames are recorded); otherwise
// "Couldn't save {stem}: {error}", which is also on the status line.
std::optional<std::string> save_board(App& app, std::size_t index, double now);
std::optional<std::string> save_drawing(App& app, std::size_t index, double now);

// Saves each changed board, then drawing, the autosave delay after the last change a frame
// saw. A failed save is tried again one delay later, not in every frame. Returns the seconds
// until a document waits no longer (a frame is wanted then), or none.
std::optional<double> autosave_boards_and_drawings(App& app, double now);

}  // namespace tavrik
