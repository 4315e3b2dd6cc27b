#pragma once
// Files dropped on the window, pasted file lists, pasted pictures and the "Insert a picture"
// queue, stored in the vault and linked from the note in front. The frame loop calls
// take_window_drops once a frame.

#include <filesystem>
#include <string>
#include <vector>

#include "ui/gui/input_event.h"

namespace tavrik {

struct App;

// Per frame: the files dropped on the window and the pastes the editor did not take as text.
// A pasted file list joins the dropped files; a pasted picture starts the paste job (one at a
// time), whose outcome a later frame reports. Files waiting in `attach_queue` go like dropped
// ones. The stored files' links are inserted on lines of their own at the caret.
void take_dropped_files(App& app, std::vector<std::filesystem::path> dropped, const std::vector<std::string>& pastes,
                        double now);

// The frame loop's call, once a frame: the files dropped on the window among the frame's events
// (in their order) go to take_dropped_files, which also takes the paste job's result and the
// "Insert a picture" queue.
void take_window_drops(App& app, const InputEvents& events, double now);

// "Insert a picture": the chosen pictures join `attach_queue`.
void insert_picture(App& app, double now);

}  // namespace tavrik
