#pragma once
// The note shown when a vault opens: the first note of its tree, in a permanent tab.

#include <filesystem>
#include <optional>
#include <string>


namespace tavrik {

struct App;

// Opens a note (a disk path inside the open vault) in the editor.
void show_note(App& app, const std::filesystem::path& note, double now = 0.0);
// The note a vault opens on: "Welcome.md" at the vault's top, else the first note of the tree,
// if the vault has one.
std::optional<std::filesystem::path> first_note(const App& app);

}  // namespace tavrik
