#pragma once
// What follows a note's successful write, whether it was written at once or in the background.

#include <filesystem>
#include <optional>
#include <string>

namespace tavrik {

struct App;

// A note of the vault tells the plugins it was saved (`note.saved` with its vault path).
void after_note_saved(App& app, const std::filesystem::path& path);

// Waypoints follow a note's new index entry: every waypoint when its title changed, else the
// note's own waypoint when it holds one. Waypoints that could not be rewritten are named on the
// status line.
void waypoints_after_save(App& app, const std::filesystem::path& path, const std::optional<std::string>& old_title,
                          double now);

}  // namespace tavrik
