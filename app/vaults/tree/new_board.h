#pragma once
// A new empty board in a folder of the vault: "Untitled.canvas", else "Untitled 1.canvas" up to
// "Untitled 999.canvas", the first name that is free; it opens in a tab.

#include <filesystem>
#include <optional>

namespace tavrik {

struct App;
// The folder defaults to the vault's top; with no vault open nothing happens.
void new_board(App& app, const std::optional<std::filesystem::path>& folder, double now);

}  // namespace tavrik
