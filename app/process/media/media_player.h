#pragma once
// The one media player of the application: it plays a sound file embedded in a note, with
// play, pause, resume, seek and restart, and tells the note's player card its state, position
// and length. A short-lived "tavrik player" thread opens the file and makes its decoder; the
// samples are decoded as they play, on the sound output's thread (the Spool). Starting another
// file stops the one that plays.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/process/media/player_output.h"
#include "app/process/media/player_shared.h"

namespace tavrik {

class Fs;
class RepaintWaker;

enum class PlayerState : std::uint8_t { Loading, Playing, Paused, Stopped, Failed };

struct ActiveMedia {
    std::string owner;           // the vault path of the note whose card started it
    std::filesystem::path file;  // disk path
    PlayerState state = PlayerState::Loading;
    std::string failure;  // Failed only
    std::chrono::milliseconds position{0};
    std::optional<std::chrono::milliseconds> length;
    std::shared_ptr<PlayerShared> shared;
    std::shared_ptr<Fs> fs;
    std::shared_ptr<std::atomic<bool>> stop;  // while a Spool plays
};

struct MediaPlayer {
    std::shared_ptr<RepaintWaker> waker;
    std::optional<ActiveMedia> active;
};

struct MediaRequest {
    enum class Kind : std::uint8_t { Play, Pause, Seek, Restart };
    Kind kind = Kind::Play;
    std::filesystem::path file;  // disk path (none for Pause)
    std::chrono::milliseconds position{0};  // Seek
};

void handle_media_action(MediaPlayer& player, const MediaRequest& request, const std::string& owner,
                         std::shared_ptr<Fs> fs, PlayerOutput& output);
void tick_player(MediaPlayer& player, PlayerOutput& output);
void close_player(MediaPlayer& player);
void spawn_player(MediaPlayer& player, const std::filesystem::path& file, const std::string& owner,
                  std::shared_ptr<Fs> fs, std::optional<std::chrono::milliseconds> start);

// The loader thread's body: opens the file (which must lie inside the vault) through the
// vault's file system and makes its decoder; "Not found", "Can't read it: …" or
// "Can't play it: …" otherwise.
void player_load_job(std::shared_ptr<Fs> fs, std::shared_ptr<PlayerShared> shared);

}  // namespace tavrik
