#include "app/process/media/player_output.h"

#include "app/process/sound/sound_state.h"

namespace tavrik {

Result<void> SoundOutputForPlayer::play_source(std::unique_ptr<audio::Source> source,
                                               std::shared_ptr<std::atomic<bool>> stop) {
    return tavrik::play_source(state_, std::move(source), std::move(stop));
}

std::optional<std::string> SoundOutputForPlayer::output_error() const { return tavrik::output_error(state_); }

}  // namespace tavrik
