#include "app/frame/stages/sound_jobs.h"

#include <istream>
#include <iterator>

#include "app/process/jobs/named_thread.h"
#include "app/process/logging/log.h"
#include "app/process/repaint_waker.h"
#include "fs/fs.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

class NoSoundOutput final : public SoundOutput {
public:
    std::optional<std::string> open_sound_output(Receiver<SoundRequest>&, SoundState&) override {
        return std::string("sound isn't in this build");
    }
};

class NoMediaDecoder final : public MediaDecoder {
public:
    Result<DecodedMedia> decode(std::vector<std::uint8_t>, std::optional<std::string>) override {
        return make_error("media playback isn't in this build");
    }
};

void put_error(PlayerRecord& record, std::string text) {
    std::lock_guard<std::mutex> hold(record.error_lock);
    record.error = std::move(text);
}

}  // namespace

std::shared_ptr<SoundOutput> sound_output_not_in_build() { return std::make_shared<NoSoundOutput>(); }
std::shared_ptr<MediaDecoder> media_decoder_not_in_build() { return std::make_shared<NoMediaDecoder>(); }

std::optional<std::string> media_format_hint(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    if (name == ".." || dot == std::string::npos || dot == 0) return std::nullopt;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

void sound_output_job(Receiver<SoundRequest> requests, std::shared_ptr<SoundState> state,
                      std::shared_ptr<SoundOutput> output) {
    std::optional<std::string> reason = output->open_sound_output(requests, *state);
    if (reason) {
        log_at(LogLevel::Warn, "tavrik_app::sound::system", "plugin sound: " + *reason);
        std::lock_guard<std::mutex> hold(state->error_lock);
        state->error = std::move(reason);
    }
}

void player_job(std::shared_ptr<Fs> fs, std::shared_ptr<PlayerRecord> record, std::shared_ptr<MediaDecoder> decoder) {
    // The player plays files of the vault only.
    std::optional<std::string> inside = fs ? vault_path_of(fs->root(), record->path) : std::nullopt;
    if (!inside) {
        put_error(*record, "Can't read it: it's outside the vault");
    } else {
        std::optional<std::string> failure;
        std::unique_ptr<std::istream> stream;
        FsResult<FsMeta> meta = fs->metadata(*inside);
        if (!meta) {
            failure = meta.kind() == FsErrorKind::not_found ? std::string("Not found") : "Can't read it: " + meta.error();
        } else {
            FsResult<std::unique_ptr<std::istream>> opened = fs->open_read(*inside);
            if (!opened) {
                failure = opened.kind() == FsErrorKind::not_found ? std::string("Not found")
                                                                  : "Can't read it: " + opened.error();
            } else {
                stream = std::move(*opened);
            }
        }
        if (failure) {
            put_error(*record, *failure);
        } else {
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(*stream)), std::istreambuf_iterator<char>());
            Result<DecodedMedia> decoded = decoder->decode(std::move(bytes), media_format_hint(record->path));
            if (!decoded) {
                put_error(*record, "Can't play it: " + decoded.error());
            } else {
                if (decoded->length_ms) record->length_ms.store(*decoded->length_ms);
                std::lock_guard<std::mutex> hold(record->loaded_lock);
                record->loaded = std::move(*decoded);
            }
        }
    }
    if (record->waker) record->waker->wake();
}

void sound_stream_error_callback(std::string_view error) {
    log_at(LogLevel::Warn, "tavrik_app::sound::system", "plugin sound: " + std::string(error));
}

void spawn_sound_thread(Receiver<SoundRequest> requests, std::shared_ptr<SoundState> state,
                        std::shared_ptr<SoundOutput> output) {
    auto held = std::make_shared<Receiver<SoundRequest>>(std::move(requests));
    std::shared_ptr<SoundState> kept = state;
    if (!start_named_thread("tavrik sound", [held, state = std::move(state), output = std::move(output)]() mutable {
            sound_output_job(std::move(*held), std::move(state), std::move(output));
        })) {
        std::lock_guard<std::mutex> hold(kept->error_lock);
        kept->error = "there's no thread to play sounds on";
    }
}

void spawn_player(std::shared_ptr<Fs> fs, std::shared_ptr<PlayerRecord> record, std::shared_ptr<MediaDecoder> decoder) {
    std::shared_ptr<PlayerRecord> kept = record;
    if (!start_named_thread("tavrik player", [fs = std::move(fs), record = std::move(record),
                                              decoder = std::move(decoder)]() mutable {
            player_job(std::move(fs), std::move(record), std::move(decoder));
        })) {
        put_error(*kept, "Can't read it: there's no thread to load it on");
        if (kept->waker) kept->waker->wake();
    }
}

}  // namespace tavrik
