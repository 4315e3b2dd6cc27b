#pragma once
// The guard of actions aimed at a note that is open only to read.

#include <filesystem>

namespace tavrik {

struct App;

// True, with "This is only to read" on the status line, when a tab shows the path read-only;
// the action must then not go on.
bool refuse_read_only(App& app, const std::filesystem::path& path, double now);

}  // namespace tavrik
