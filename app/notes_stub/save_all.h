#pragma once
// Saving every unsaved note, board and drawing. The interim view edits nothing, so there is
// nothing to save; the note-operations issue replaces this body.

#include <filesystem>
#include <string>
#include <vector>

namespace tavrik {

struct App;

struct SaveFailure {
    std::filesystem::path path;
    std::string error;
};

std::vector<SaveFailure> save_all(App& app);

}  // namespace tavrik
