#pragma once
// The sound output as the media player sees it: SoundOutputForPlayer hands the player's
// sources to the application's SoundState; tests put their own.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "audio/source.h"
#include "shared/result.h"

namespace tavrik {

struct SoundState;

class PlayerOutput {
public:
    virtual ~PlayerOutput() = default;
    virtual Result<void> play_source(std::unique_ptr<audio::Source> source, std::shared_ptr<std::atomic<bool>> stop) = 0;
    virtual std::optional<std::string> output_error() const = 0;
};

class SoundOutputForPlayer final : public PlayerOutput {
public:
    explicit SoundOutputForPlayer(SoundState& state) : state_(state) {}
    Result<void> play_source(std::unique_ptr<audio::Source> source, std::shared_ptr<std::atomic<bool>> stop) override;
    std::optional<std::string> output_error() const override;

private:
    SoundState& state_;
};

}  // namespace tavrik
