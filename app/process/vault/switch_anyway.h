#pragma once
// "Switch anyway": opening another vault without saving first.

#include <filesystem>

namespace tavrik {

struct App;

// Opens the location without saving; unsaved changes are given up. Only the answer of the
// "Couldn't save before switching folders" dialog calls it.
void switch_vault_unsaved(App& app, const std::filesystem::path& vault, double now);

}  // namespace tavrik
