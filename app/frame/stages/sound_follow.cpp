#include "app/frame/stages/sound_follow.h"

#include <algorithm>

#include "app/area/editors/media_actions.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "fs/vault_path.h"
#include "plugin/events/event_hub.h"
#include "plugin/manifest/plugin_id.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

void follow_sound(App& app) {
    if (!app.sound) return;
    SoundState& sound = *app.sound;
    sound.plugin_volume->store(std::clamp(app.settings.sound_volume, 0.0f, 1.0f));
    if (!app.settings.play_sounds)
        for (VoiceEntry& entry : sound.voices) entry.stop->store(true);
    for (SoundEvent& taken : take_sound_events(sound)) {
        if (!check_plugin_id(taken.plugin)) continue;
        PluginEvent event;
        event.texts = {std::to_string(taken.sound)};
        if (taken.kind == SoundEvent::Kind::Wants) {
            event.kind = PluginEventKind::SoundWants;
            event.fields["ms"] = Value(static_cast<std::int64_t>(taken.buffered_ms));
        } else {
            event.kind = PluginEventKind::SoundEnded;
        }
        // Only the plugin that started the sound hears of it, and only while it listens.
        post_event_to_plugin(plugin_table(app).events, taken.plugin, std::move(event));
    }
}

namespace {

std::optional<MediaPlaying> card_of(const App& app) {
    const std::optional<ActiveMedia>& media = app.media_player.active;
    if (!media || !app.fs) return std::nullopt;
    std::optional<std::string> path = vault_path_of(app.fs->root(), media->file);
    if (!path) return std::nullopt;
    const auto seconds = [](std::chrono::milliseconds ms) { return static_cast<float>(ms.count()) / 1000.0f; };
    MediaPlaying card{std::move(*path), media->state == PlayerState::Playing || media->state == PlayerState::Loading,
                      seconds(media->position), std::nullopt, std::nullopt};
    if (media->length) card.length = seconds(*media->length);
    if (media->state == PlayerState::Failed) card.status = media->failure;
    return card;
}

}  // namespace

void follow_media_player(App& app, GuiContext& gui) {
    if (app.media_player.active) {
        const std::string& owner = app.media_player.active->owner;
        const bool open = std::any_of(app.notes.begin(), app.notes.end(),
                                      [&](const OpenNote& note) { return note.path.string() == owner; });
        if (!open) {
            close_player(app.media_player);
        } else {
            SoundOutputForPlayer output(sound_of(app));
            tick_player(app.media_player, output);
            if (app.media_player.active->state == PlayerState::Playing) gui.request_repaint_after(0.1);
        }
    }
    app.media_card = card_of(app);
}

}  // namespace tavrik
