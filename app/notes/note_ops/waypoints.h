#pragma once
// Waypoints: generated lists of a folder's notes kept inside a note, inserted on request and
// rewritten after rescans and saves.

#include <filesystem>
#include <optional>
#include <string>

#include "app/notes/documents/waypoint_lists.h"

namespace tavrik {

struct App;

// Inserts a waypoint at the caret of the current note, on a line of its own.
void add_waypoint(App& app, double now);

// Gives the folder a folder note with a waypoint: made with a placeholder line when missing,
// else the block is added at the end of the one there.
void make_waypoint_folder_note(App& app, const std::filesystem::path& folder, double now);

}  // namespace tavrik
