#pragma once
// Files that come into the vault from outside: dropped on the window, or named by a pasted list
// the user said yes to. Plugin packages go to the install review; notes are copied to the top of
// the vault and opened; other files go to the attachment folder of the note in front, which gets
// one block of links to them (and to pictures already stored for it) at its cursor. With a board
// in front every file (notes too) becomes a card on it, or a link in the text card being edited.
// Files dropped on a sidebar folder go into that folder.

#include <filesystem>
#include <optional>
#include <vector>

namespace tavrik {

struct App;
struct OpenBoard;

// The board of the focused tab group's current tab, when it has an editor.
OpenBoard* board_in_front(App& app);

void add_files_to_vault(App& app, const std::vector<std::filesystem::path>& files,
                        const std::optional<std::filesystem::path>& sidebar_folder, double now,
                        const std::vector<std::filesystem::path>& stored_pictures = {});

}  // namespace tavrik
