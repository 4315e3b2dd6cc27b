#pragma once
// Saving every open document: before quitting, switching vaults or installing an update, when
// the window loses focus, and on the save command.

#include <filesystem>
#include <string>
#include <vector>

namespace tavrik {

struct App;

struct SaveFailure {
    std::filesystem::path path;
    std::string error;  // the error's own text
};

// Every open note (forced), board and drawing in that order, then the encrypted vault is
// sealed; the failures in that order, a seal that wrote no file last (under the vault file's
// path). A background write of a note still under way is waited for first (a bounded wait; a
// note whose earlier write did not finish is a failure).
std::vector<SaveFailure> save_all(App& app, double now = 0.0);

}  // namespace tavrik
