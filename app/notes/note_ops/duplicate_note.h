#pragma once
// Duplicating a note: "{stem} copy" beside it, always a ".md" file, never over another file.

#include <filesystem>

namespace tavrik {

struct App;

// Refuses a read-only tab; an open tab is saved first. "Couldn't duplicate: {}" on failure;
// the copy opens in a tab.
void duplicate_note(App& app, const std::filesystem::path& path, double now);

}  // namespace tavrik
