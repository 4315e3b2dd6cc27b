#pragma once
// Files dropped on the window, pasted file lists, pasted pictures and the "Insert a picture"
// queue, stored in the vault and linked from the note in front. The frame loop calls
// take_dropped_files once a frame.

#include <filesystem>
#include <string>
#include <vector>

namespace tavrik {

struct App;

// Per frame: the files dropped on the window and the pastes the editor did not take as text.
// A pasted file list joins the dropped files; a pasted picture starts the paste job (one at a
// time), whose outcome a later frame reports. Files waiting in `attach_queue` go like dropped
// ones. The stored files' links are inserted on lines of their own at the caret.
void take_dropped_files(App& app, std::vector<std::filesystem::path> dropped, const std::vector<std::string>& pastes,
                        double now);

// "Insert a picture": the chosen pictures join `attach_queue`.
void insert_picture(App& app, double now);

}  // namespace tavrik
