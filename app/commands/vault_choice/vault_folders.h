#pragma once
// Small vault operations the sidebar, commands and plugins share: a new folder, hiding and
// showing paths, the disk path of a sidebar item, and what follows every note write.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

struct App;

// Makes "New folder" (or "New folder N", the first free N from 2) in the parent, shows it in
// the sidebar and starts renaming it there. A failure goes on the status line.
void new_folder(App& app, const std::filesystem::path& parent, double now);
// Hides or shows the path; true when the hidden list changed (never for a path outside the vault).
bool set_hidden(App& app, const std::filesystem::path& path, bool hide);
// set_hidden, then a status naming the item when the list changed.
void set_hidden_of(App& app, const std::filesystem::path& path, bool hide, double now);
// Forgets the folder's manual order; when there was one, writes the order file, rescans and says
// "“{}” sorts by name again". Silent when nothing changed.
void sort_by_name_again(App& app, const std::filesystem::path& folder, double now);
// Rebuilds the hidden set: the disk path of every listed path that exists.
void refresh_hidden_set(App& app);

}  // namespace tavrik
