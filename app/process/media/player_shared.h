#pragma once
// One load of the media player, shared by the UI thread, the "tavrik player" loader and the
// sound output's thread (the Spool). Each slot has its own lock, held only to put or take.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "audio/source.h"

namespace tavrik {

class RepaintWaker;

inline constexpr std::uint64_t kNoMs = UINT64_MAX;

struct PlayerShared {
    std::filesystem::path path;  // disk path
    std::shared_ptr<RepaintWaker> waker;
    std::mutex source_lock;
    std::unique_ptr<audio::Source> source;  // decoded, waiting to play (or parked by a pause)
    std::mutex error_lock;
    std::optional<std::string> error;
    std::atomic<std::uint64_t> position_ms{0};
    std::atomic<std::uint64_t> length_ms{kNoMs};
    std::atomic<std::uint64_t> seek_ms{kNoMs};
    std::atomic<bool> seek_failed{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> interrupted{false};
};

void wake(const PlayerShared& shared);

}  // namespace tavrik
