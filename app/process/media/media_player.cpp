#include "app/process/media/media_player.h"

#include "app/process/jobs/named_thread.h"
#include "app/process/media/spool.h"
#include "audio/decoder.h"
#include "fs/fs.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

void put_error(PlayerShared& shared, std::string text) {
    std::lock_guard hold(shared.error_lock);
    shared.error = std::move(text);
}

bool same_media_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.lexically_normal() == b.lexically_normal();
}

void fail(ActiveMedia& media, std::string message) {
    media.state = PlayerState::Failed;
    media.failure = std::move(message);
}

void tick_loading(ActiveMedia& media, PlayerOutput& output) {
    std::optional<std::string> error;
    {
        std::lock_guard hold(media.shared->error_lock);
        error = std::move(media.shared->error);
        media.shared->error.reset();
    }
    if (error) return fail(media, std::move(*error));
    if (media.shared->finished.load()) {
        media.shared->position_ms.store(0);
        media.position = std::chrono::milliseconds(0);
        media.state = PlayerState::Stopped;
        return;
    }
    std::unique_ptr<audio::Source> source;
    {
        std::lock_guard hold(media.shared->source_lock);
        source = std::move(media.shared->source);
    }
    if (!source) return;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    media.shared->interrupted.store(false);
    Result<void> played = output.play_source(std::make_unique<Spool>(media.shared, stop, std::move(source)), stop);
    if (!played) return fail(media, played.error());
    media.stop = std::move(stop);
    media.state = PlayerState::Playing;
}

}  // namespace

void close_player(MediaPlayer& player) {
    if (player.active && player.active->stop) player.active->stop->store(true);
    player.active.reset();
}

void spawn_player(MediaPlayer& player, const std::filesystem::path& file, const std::string& owner,
                  std::shared_ptr<Fs> fs, std::optional<std::chrono::milliseconds> start) {
    close_player(player);
    auto shared = std::make_shared<PlayerShared>();
    shared->path = file;
    shared->waker = player.waker;
    if (start) {
        shared->position_ms.store(static_cast<std::uint64_t>(start->count()));
        shared->seek_ms.store(static_cast<std::uint64_t>(start->count()));
    }
    if (!start_named_thread("tavrik player", [fs, shared] { player_load_job(fs, shared); }))
        put_error(*shared, "Can't open it: there's no thread to load it on");
    player.active = ActiveMedia{owner, file, PlayerState::Loading, {}, start.value_or(std::chrono::milliseconds(0)),
                                std::nullopt, std::move(shared), std::move(fs), nullptr};
}

void handle_media_action(MediaPlayer& player, const MediaRequest& request, const std::string& owner,
                         std::shared_ptr<Fs> fs, PlayerOutput& output) {
    ActiveMedia* media = player.active ? &*player.active : nullptr;
    const bool same = media && same_media_file(media->file, request.file);
    switch (request.kind) {
        case MediaRequest::Kind::Play:
            if (!same) {
                spawn_player(player, request.file, owner, std::move(fs), std::nullopt);
            } else if (media->state == PlayerState::Paused) {
                media->state = PlayerState::Loading;
            } else if (media->state == PlayerState::Stopped || media->state == PlayerState::Failed) {
                spawn_player(player, request.file, owner, std::move(fs), std::nullopt);
            }
            break;
        case MediaRequest::Kind::Pause:
            if (media && (media->state == PlayerState::Loading || media->state == PlayerState::Playing)) {
                if (media->stop) media->stop->store(true);
                media->stop.reset();
                media->state = PlayerState::Paused;
            }
            break;
        case MediaRequest::Kind::Seek:
            if (!same) break;
            if (media->state == PlayerState::Stopped) {
                spawn_player(player, request.file, owner, std::move(fs), request.position);
            } else if (media->state != PlayerState::Failed) {
                const auto ms = static_cast<std::uint64_t>(request.position.count());
                media->shared->seek_ms.store(ms);
                media->shared->position_ms.store(ms);
                media->position = request.position;
            }
            break;
        case MediaRequest::Kind::Restart:
            spawn_player(player, request.file, owner, std::move(fs), std::nullopt);
            break;
    }
    tick_player(player, output);
}

void tick_player(MediaPlayer& player, PlayerOutput& output) {
    if (!player.active) return;
    ActiveMedia& media = *player.active;
    media.position = std::chrono::milliseconds(static_cast<std::int64_t>(media.shared->position_ms.load()));
    const std::uint64_t length = media.shared->length_ms.load();
    media.length = length == kNoMs ? std::nullopt
                                   : std::optional<std::chrono::milliseconds>(static_cast<std::int64_t>(length));
    switch (media.state) {
        case PlayerState::Paused:
        case PlayerState::Stopped:
        case PlayerState::Failed:
            return;
        case PlayerState::Loading:
            return tick_loading(media, output);
        case PlayerState::Playing:
            if (media.shared->finished.load()) {
                media.stop.reset();
                media.shared->position_ms.store(0);
                media.position = std::chrono::milliseconds(0);
                media.state = PlayerState::Stopped;
            } else if (media.shared->seek_failed.exchange(false)) {
                spawn_player(player, media.file, media.owner, media.fs, std::nullopt);
            } else if (media.shared->interrupted.load()) {
                media.stop.reset();
                fail(media, output.output_error().value_or("The sound stopped"));
            }
            return;
    }
}

void player_load_job(std::shared_ptr<Fs> fs, std::shared_ptr<PlayerShared> shared) {
    // The player plays files of the vault only.
    std::optional<std::string> inside = fs ? vault_path_of(fs->root(), shared->path) : std::nullopt;
    std::optional<std::string> failure;
    if (!inside) {
        failure = "Can't read it: it's outside the vault";
    } else if (FsResult<FsMeta> meta = fs->metadata(*inside); !meta) {
        failure = meta.kind() == FsErrorKind::not_found ? std::string("Not found") : "Can't read it: " + meta.error();
    } else if (FsResult<std::unique_ptr<std::istream>> opened = fs->open_read(*inside); !opened) {
        failure = opened.kind() == FsErrorKind::not_found ? std::string("Not found") : "Can't read it: " + opened.error();
    } else if (Result<std::unique_ptr<audio::Source>> decoded = audio::decode_stream(std::move(*opened), meta->len);
               !decoded) {
        failure = "Can't play it: " + decoded.error();
    } else {
        if (std::optional<std::chrono::nanoseconds> total = (*decoded)->total_duration()) {
            const auto ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(*total).count());
            shared->length_ms.store(std::min(ms, kNoMs - 1));
        }
        std::lock_guard hold(shared->source_lock);
        shared->source = std::move(*decoded);
    }
    if (failure) put_error(*shared, std::move(*failure));
    wake(*shared);
}

}  // namespace tavrik
