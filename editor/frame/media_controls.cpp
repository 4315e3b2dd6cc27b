#include "editor/frame/media_controls.h"

#include <cmath>

#include "editor/layout/line_figures.h"
#include "editor/queries/note_text.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

std::string video_subline(const note_layout::PlayerLayout& media) {
    if (!media.path) return "Not found";
    if (media.size) return "Video, " + note_size_text(*media.size);
    return "Video";
}

AudioPlayerView audio_view(const note_layout::PlayerLayout& media, const MediaPlaying* playing) {
    AudioPlayerView v;
    v.title = media.title;
    v.available = media.path.has_value();
    if (!v.available) {
        v.status = "Not found";
    } else if (playing && playing->path == *media.path) {
        v.playing = playing->playing;
        v.has_position = true;
        v.position = playing->position;
        v.has_duration = playing->length.has_value();
        v.duration = playing->length.value_or(0.0f);
        v.status = playing->status;
    }
    return v;
}

std::optional<MediaAction> audio_action(int answer, float position, const note_layout::PlayerLayout& media,
                                        const AudioPlayerView& view) {
    if (!media.path) return std::nullopt;
    MediaAction a;
    a.path = *media.path;
    switch (answer) {
        case 0:
            if (view.playing) return MediaAction{MediaAction::Kind::Pause, {}, 0, 0};
            a.kind = MediaAction::Kind::Play;
            return a;
        case 1: {
            const double p = position > 0.0f && std::isfinite(position) ? static_cast<double>(position) : 0.0;
            const double whole = std::floor(p);
            a.kind = MediaAction::Kind::Seek;
            a.seconds = static_cast<std::uint64_t>(whole);
            a.nanoseconds = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::lround((p - whole) * 1e9)),
                                                    999'999'999u);
            return a;
        }
        case 2:
            a.kind = MediaAction::Kind::BackToStart;
            return a;
        default:
            return std::nullopt;
    }
}

std::optional<double> animation_repaint_delay(bool any, double earliest, double now) {
    if (!any) return std::nullopt;
    constexpr double grid = 0.05;
    const double wait = earliest - now;
    if (!(wait > grid)) return grid;  // also a NaN time
    return std::ceil(wait / grid - 1e-9) * grid;
}

void schedule_animation_repaint(GuiContext& g, bool any, double earliest) {
    if (auto delay = animation_repaint_delay(any, earliest, g.time())) g.request_repaint_after(*delay);
}

std::optional<note_layout::PictureState> cached_image(note_layout::PictureSource* store, std::string_view path,
                                                         std::optional<float> width) {
    if (!store) return std::nullopt;
    note_layout::PictureState p = store->picture(path, width);
    if (p.kind != note_layout::PictureState::Kind::Ready) return std::nullopt;
    return p;
}

}  // namespace tavrik
