#pragma once
// Waypoint lists: the generated list of a folder's notes a waypoint shows, and rewriting the
// waypoints after saves and rescans.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrik {

struct App;

// The list a waypoint in this note shows.
std::string waypoint_list_for(const App& app, const std::filesystem::path& note);

// Rewrites the waypoint of the note, or of every note the index marks as holding one. Open
// notes change as one undo step (saved later); others are written when their list changed.
// Read-only tabs are left alone. The names of the notes whose waypoint is out of date because
// they could not be changed or written.
std::vector<std::string> update_waypoints(App& app, const std::optional<std::filesystem::path>& note);

}  // namespace tavrik
