#pragma once
// Staging an offered build: whether this copy may replace itself, then this computer's
// archive downloaded over https with its size and SHA-256 checked against the signed list,
// and unpacked entry by entry into `.tavrik-update/new` beside the program.

#include <cstdint>
#include <filesystem>
#include <string>

#include "update/feed_records.h"
#include "update/update_source.h"
#include "shared/result.h"

namespace tavrik {

inline constexpr std::uint64_t UNPACK_LIMIT = 1ull << 30;
inline constexpr std::size_t kDownloadBuffer = 65'536;

// A build downloaded, verified and unpacked by pick_update_build in this process; nothing
// else makes one, so only a verified build is ever swapped in.
class StagedBuild {
public:
    const std::string& version() const { return version_; }
    const std::filesystem::path& new_program() const { return new_program_; }
    const std::filesystem::path& running_program() const { return running_program_; }

private:
    StagedBuild(std::string version, std::filesystem::path new_program, std::filesystem::path running_program)
        : version_(std::move(version)), new_program_(std::move(new_program)),
          running_program_(std::move(running_program)) {}
    friend Result<StagedBuild> pick_update_build(const UpdateSource& source, const Manifest& manifest,
                                                 const std::filesystem::path& running);

    std::string version_;
    std::filesystem::path new_program_;
    std::filesystem::path running_program_;
};

// The running program's canonical path, or why this copy doesn't update itself.
Result<std::filesystem::path> can_self_update();
Result<std::filesystem::path> can_self_update_at(const std::filesystem::path& program);

Result<StagedBuild> pick_update_build(const UpdateSource& source, const Manifest& manifest,
                                      const std::filesystem::path& running);
// The archive at `archive`, or the reason it isn't kept (no file stays after a failure).
Result<void> download_verified(const HttpAgent& agent, const FeedAsset& asset, const std::filesystem::path& archive);
// The new program's path inside `.tavrik-update/new`.
Result<std::filesystem::path> unpack_update(const std::filesystem::path& running, const std::filesystem::path& archive,
                                            std::uint64_t limit = UNPACK_LIMIT);

}  // namespace tavrik
