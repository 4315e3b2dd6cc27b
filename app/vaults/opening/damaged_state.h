#pragma once
// The vault's own state files checked as a vault opens: one that is there but does not read
// whole (or a state folder that is a file) is renamed aside to NAME.damaged-YYYYMMDD-HHMMSS,
// never deleted, after the readers took what they could from it; the next save writes it
// afresh. One notice names every copy.

#include <chrono>
#include <string>
#include <vector>

namespace tavrik {

class Fs;
struct App;

// The state folder, when it is not a folder; run before anything reads the state.
std::vector<std::string> keep_damaged_state_folder_aside(Fs& fs, std::chrono::system_clock::time_point now);
// The hidden list, the manual order, the state database (favourites) and the workspace (tabs).
std::vector<std::string> keep_damaged_state_files_aside(Fs& fs, std::chrono::system_clock::time_point now);
// "Some of this vault's own files were damaged" naming the copies; nothing for none.
void post_damaged_state_notice(App& app, const std::vector<std::string>& copies, double now);

}  // namespace tavrik
