#pragma once
// What choosing a picker's item does, by the picker's id. The palette closes first.

#include <filesystem>
#include <string_view>
#include <vector>

namespace tavrik {

struct App;

// Keys that are positions are decimal; one that is not a number or points past the kept list,
// or a choice whose kept state is gone, does nothing beyond closing the palette.
// Moves the items into the folder, each under its own name; those it cannot take are skipped
// (a single item says why).
void move_selection_to_folder(App& app, const std::vector<std::filesystem::path>& items,
                              const std::filesystem::path& folder, double now);

void take_picker_choice(App& app, std::string_view picker_id, std::string_view key, double now);

}  // namespace tavrik
