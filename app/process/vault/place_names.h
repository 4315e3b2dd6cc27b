#pragma once
// Messages name places a person knows: the vault by its name, the note an undo history belongs
// to, and why a write failed, never the folders the program keeps things in (a remote vault's
// notes and state live inside its descriptor's folder).

#include <string>
#include <string_view>

namespace tavrik {

struct App;

// The heading of a warning that the state file at `inside` (a path inside the open vault)
// couldn't be written: "Couldn't save the undo history of “Plan.md” in Team Notes" for a kept
// undo file (of a note open here, else "a note's undo history"); "Couldn't write " and the
// path for the others.
std::string unsaved_state_heading(const App& app, std::string_view inside);

// Whether the path inside the vault is a kept undo file.
bool is_undo_file(std::string_view inside);

// A file system error's text without the path it begins with ("“/…/x.json”: no space left on
// device" gives "no space left on device"); other texts as they are.
std::string reason_without_path(std::string_view message);

}  // namespace tavrik
