#include "app/area/editors/media_actions.h"

#include <chrono>

#include "app/process/record/app.h"
#include "fs/vault_path.h"

namespace tavrik {

SoundState& sound_of(App& app) {
    if (!app.sound) app.sound = make_sound_state(app.waker);
    return *app.sound;
}

void act_on_media(App& app, const OpenNote& note, const MediaAction& action) {
    if (!app.fs) return;
    MediaRequest request;
    request.file = disk_path_of(app.fs->root(), action.path);
    switch (action.kind) {
        case MediaAction::Kind::Play: request.kind = MediaRequest::Kind::Play; break;
        case MediaAction::Kind::Pause: request.kind = MediaRequest::Kind::Pause; break;
        case MediaAction::Kind::Seek:
            request.kind = MediaRequest::Kind::Seek;
            request.position = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::seconds(static_cast<std::int64_t>(std::min<std::uint64_t>(action.seconds, 1ull << 40))) +
                std::chrono::nanoseconds(action.nanoseconds));
            break;
        case MediaAction::Kind::BackToStart: request.kind = MediaRequest::Kind::Restart; break;
        case MediaAction::Kind::OpenOutside: return;
    }
    app.media_player.waker = app.waker;
    SoundOutputForPlayer output(sound_of(app));
    handle_media_action(app.media_player, request, note.path.string(), app.fs, output);
}

}  // namespace tavrik
