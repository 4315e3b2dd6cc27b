#pragma once
// The self-updater: what it holds, looking for a build, and putting a staged build in place. A
// build without an update source has the stand-in, which answers kUpdatesNotInBuild.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"
#include "update/update_staging.h"

namespace tavrik {

inline constexpr std::string_view kUpdatesNotInBuild = "This build has no update source";
inline constexpr std::string_view kRunningVersion = "0.2.2-beta.8";

struct UpdateBuild {
    std::string platform;
    std::string address;
};

// What the updater holds: nothing, a newer version this copy doesn't install itself (with its
// builds), or a build staged and ready.
struct UpdateStatus {
    enum class Kind : std::uint8_t { Nothing, NotInstallable, Ready } kind = Kind::Nothing;
    std::optional<std::string> channel;
    std::vector<UpdateBuild> builds;
    std::filesystem::path staging;
    std::string version;
    std::shared_ptr<const StagedBuild> build;  // Ready: what the look downloaded and checked
    std::string problem;                       // why the last look failed; empty when it didn't
    std::size_t looks_done = 0;                // looks finished with an answer in this run
    std::size_t looks_started = 0;             // looks started in this run, by the user or not
    bool looking = false;                      // a look runs; with a version it is downloading
    bool asked = false;                        // the last look was the user's
};

// Where a build with an update source asks: the feed's base address and the build's own channel.
struct UpdateOrigin {
    std::string base;
    std::string own_channel;
};

class Updater {
public:
    virtual ~Updater() = default;
    virtual UpdateStatus state() = 0;
    // Fetches the channel's signed build list, downloads, checks and stages this platform's build.
    virtual Result<void> spawn_download(std::string_view channel, bool asked) = 0;
    virtual bool turned_off() = 0;
    // Puts the staged build in place of the running one and starts it.
    virtual Result<void> swap_in_and_start(const UpdateStatus& staged, std::string_view running,
                                           const std::filesystem::path& config_home) = 0;
    // None for a build without an update source: it never looks by itself.
    virtual std::optional<UpdateOrigin> origin() { return std::nullopt; }
};

std::shared_ptr<Updater> updater_not_in_build();

}  // namespace tavrik
