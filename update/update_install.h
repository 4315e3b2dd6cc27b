#pragma once
// Putting a staged build in place of the installed program, starting it, and at each start
// deciding whether the new build is good, must be put back, or has just been put back. The
// one record that outlives the restart is `update.json` in the configuration folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shared/result.h"

namespace tavrik {

class StagedBuild;

inline constexpr std::string_view kProgramFileName = "tavrik";
inline constexpr std::string_view kPendingFileName = "update.json";
inline constexpr std::string_view kNoUpdateMarker = ".no-update";
inline constexpr std::string_view kStagingFolderName = ".tavrik-update";

struct Pending {
    std::string from;
    std::string to;
    std::filesystem::path target;
    std::filesystem::path previous;
    std::uint32_t starts = 0;
    friend bool operator==(const Pending&, const Pending&) = default;
};

namespace update_outcome {
struct Nothing {};
struct Updated {
    std::string from;
};
struct Relaunch {
    std::filesystem::path program;
    std::string to;
};
struct PutBack {
    std::string to;
};
}  // namespace update_outcome
using UpdateOutcome = std::variant<update_outcome::Nothing, update_outcome::Updated, update_outcome::Relaunch,
                                   update_outcome::PutBack>;

// Removes a file, a link or a whole folder; every failure is ignored.
void remove_quietly(const std::filesystem::path& path);

// The program inside a bundle folder named "*.app"; any other path as it is.
std::filesystem::path program_to_start(const std::filesystem::path& target);
// ".{program}.previous" and ".{program}.failed" beside the installed program.
std::filesystem::path previous_build_path(const std::filesystem::path& target);
std::filesystem::path failed_build_path(const std::filesystem::path& target);

// `.no-update` beside the running program (file or folder).
bool updates_turned_off();
bool updates_turned_off_beside(const std::filesystem::path& program);

// The record in `folder`; none when it is missing or can't be read.
std::optional<Pending> load_pending(const std::filesystem::path& folder);
std::string pending_text(const Pending& pending);
// Written atomically: a reader sees the old record or the new, never a part.
Result<void> save_pending(const Pending& pending, const std::filesystem::path& folder);

// Moves the installed program aside and the staged build in its place, with the record
// written first; a failed move puts the installed program back and removes the record.
Result<std::filesystem::path> swap_in_update(const StagedBuild& staged, std::string_view from,
                                             const std::filesystem::path& config_folder);
// Starts the program with "--after-update {pid}" and stdin from /dev/null, never waiting.
Result<void> relaunch_after_update(const std::filesystem::path& program, std::uint32_t pid);
Result<void> start_new_build(const std::filesystem::path& program);

// At start-up: Updated on the new build's first start, Relaunch when it started before and
// never drew a frame (the previous build is back in place), PutBack in the build put back.
UpdateOutcome check_pending_update(const std::filesystem::path& config_folder, std::string_view running);
// After the first frame, on the UI thread: when the record names the running build, it is
// removed (the update is final, so quitting at once never puts it back) and handed back.
std::optional<Pending> make_update_final(const std::filesystem::path& config_folder, std::string_view running);
// Off the UI thread: the previous build and the staging folder of a final update go.
void read_staged_update(const Pending& kept);

}  // namespace tavrik
