#pragma once
// The sample files of a preview's own vault: each writer puts its scene's notes, boards and
// drawing into the vault folder it is given and returns their disk paths in the order the
// scene opens them. The texts ship inside the program; nothing here writes outside the folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "app/process/command_line/run_options.h"

namespace tavrik {

using WrittenFiles = std::vector<std::filesystem::path>;

// The seconds before "now" at which the history sample's five versions were kept, oldest first.
inline constexpr std::uint64_t kTripVersionAges[5] = {345'600, 176'400, 87'000, 5'400, 900};

// A built-in sample file's text by its path below the sample folder ("launch/Pricing.md",
// "plugins/wenmo.sync/plugin.toml"); none for a path that isn't one.
std::optional<std::string_view> demo_file_text(std::string_view path);

WrittenFiles write_orbits_note(const std::filesystem::path& vault);
WrittenFiles write_general_vault(const std::filesystem::path& vault);
WrittenFiles write_reading_list(const std::filesystem::path& vault);
WrittenFiles write_board_files(const std::filesystem::path& vault);
WrittenFiles write_drawing_files(const std::filesystem::path& vault);
WrittenFiles write_toggles_note(const std::filesystem::path& vault);
// Keeps the five versions in the vault's version store under the device "preview", each at
// now minus its age, then writes the note as the newest version.
WrittenFiles write_trip_history(const std::filesystem::path& vault, std::uint64_t now);
WrittenFiles write_reading_log(const std::filesystem::path& vault);
WrittenFiles write_template_files(const std::filesystem::path& vault);
WrittenFiles write_launch_plan_set(const std::filesystem::path& vault);

// One update channel the demo lists: its name, its newest build and what it is for.
struct DemoChannel {
    std::string_view name;
    std::string_view newest;
    std::string_view description;
};

// The demo's fixed sample data, in one place; the demo lists copy from it.
struct DemoData {
    // The one-line notes of the general vault, in order.
    std::array<std::string_view, 20> note_titles;
    // The update channels of the demo's update check, in order.
    std::array<DemoChannel, 3> update_channels;
    // The ready build the demo's updater reports, on its channel.
    std::string_view ready_channel;
    std::string_view ready_version;
};

const DemoData& demo_data();

// The 20 one-line notes of the general vault, in order.
std::vector<std::string_view> general_note_titles();

}  // namespace tavrik
