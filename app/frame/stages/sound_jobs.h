#pragma once
// The sound threads' bodies: "tavrik sound" plays what plugins queue on the audio output, and
// "tavrik player" loads one media file of the vault for the media player. The audio output
// and the media decoder are seams; this build has neither, and their stand-ins say so.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/channel.h"
#include "shared/result.h"

namespace tavrik {

class Fs;
class RepaintWaker;

struct SoundRequest {
    std::string plugin;
    std::string sound;
};

// Shared by the UI and the sound thread: why sound output stopped.
struct SoundState {
    std::mutex error_lock;
    std::optional<std::string> error;
};

// Opens the default output device and serves the queue while it can; returns why it stopped.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Reports what goes wrong on the stream through sound_stream_error_callback.
    virtual std::optional<std::string> open_sound_output(Receiver<SoundRequest>& requests, SoundState& state) = 0;
};
// "sound isn't in this build".
std::shared_ptr<SoundOutput> sound_output_not_in_build();

// What a decoder made of a media file.
struct DecodedMedia {
    std::optional<std::uint64_t> length_ms;
};

class MediaDecoder {
public:
    virtual ~MediaDecoder() = default;
    virtual Result<DecodedMedia> decode(std::vector<std::uint8_t> bytes, std::optional<std::string> format_hint) = 0;
};
// "media playback isn't in this build".
std::shared_ptr<MediaDecoder> media_decoder_not_in_build();

// Shared by the media player and one loader thread.
struct PlayerRecord {
    std::filesystem::path path;  // disk path
    std::shared_ptr<RepaintWaker> waker;
    std::mutex loaded_lock;
    std::optional<DecodedMedia> loaded;
    std::mutex error_lock;
    std::optional<std::string> error;
    std::atomic<std::uint64_t> length_ms{0};
};

// The decoder's format hint: the last extension, lower-cased; none for ".name" and "..".
std::optional<std::string> media_format_hint(const std::filesystem::path& path);

void sound_output_job(Receiver<SoundRequest> requests, std::shared_ptr<SoundState> state,
                      std::shared_ptr<SoundOutput> output);
// One error the output stream reported, logged; called on the audio facility's own thread.
void sound_stream_error_callback(std::string_view error);
// Loads the record's file, which must lie inside the vault: "Not found", "Can't read it: {}"
// or "Can't play it: {}" go to the error slot, a decoded file to the loaded slot.
void player_job(std::shared_ptr<Fs> fs, std::shared_ptr<PlayerRecord> record, std::shared_ptr<MediaDecoder> decoder);

// "tavrik sound", serving the requests until the output stops.
void spawn_sound_thread(Receiver<SoundRequest> requests, std::shared_ptr<SoundState> state,
                        std::shared_ptr<SoundOutput> output);
// One "tavrik player" thread loading the record's file; when no thread can be had the error
// slot says so.
void spawn_player(std::shared_ptr<Fs> fs, std::shared_ptr<PlayerRecord> record, std::shared_ptr<MediaDecoder> decoder);

}  // namespace tavrik
