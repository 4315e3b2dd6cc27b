#pragma once
// Waypoints: generated lists of a folder's notes kept inside a note, inserted on request and
// rewritten after rescans and saves.

#include <filesystem>
#include <optional>
#include <string>

namespace tavrik {

struct App;

// The list a waypoint in this note shows.
std::string waypoint_list_for(const App& app, const std::filesystem::path& note);

// Inserts a waypoint at the caret of the current note, on a line of its own.
void add_waypoint(App& app, double now);

// Gives the folder a folder note with a waypoint: made with a placeholder line when missing,
// else the block is added at the end of the one there.
void make_waypoint_folder_note(App& app, const std::filesystem::path& folder, double now);

// Rewrites the waypoint of the note, or of every note the index marks as holding one. Open
// notes change as one undo step (saved later); others are written when their list changed.
void update_waypoints(App& app, const std::optional<std::filesystem::path>& note);

}  // namespace tavrik
