#pragma once
// What the editor does with sound and video blocks, formulas and pictures once the note is
// painted: a player card or a video row on every media block, the user's clicks on them as one
// media action, the error of a formula that failed under the pointer, repaints for animated
// pictures, and hovered pictures kept warm in the picture store.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/frame/editor_response.h"
#include "editor/layout/laid_line.h"
#include "editor/model/media_playing.h"
#include "ui/kit/widgets/audio_player.h"

namespace tavrik {

class GuiContext;

namespace note_layout {
class PictureSource;
}

// The line under a video block's title: "Not found", "Video, " and its size, or "Video".
std::string video_subline(const note_layout::PlayerLayout& media);

// The player card of a sound block: its position, length and state when it is the sound the
// media player has; a missing file reads "Not found" and cannot be played.
AudioPlayerView audio_view(const note_layout::PlayerLayout& media, const MediaPlaying* playing = nullptr);

// The action of a player card's answer (0 play or pause, 1 seek to `position`, 2 back to the
// start); none for no answer and for a missing file. Negative and NaN seeks go to 0.
std::optional<MediaAction> audio_action(int answer, float position, const note_layout::PlayerLayout& media,
                                        const AudioPlayerView& view);

// The repaint for the earliest next frame of the animated pictures in view: at least 0.05 s
// away, on a 50 ms grid; none without an animated picture.
std::optional<double> animation_repaint_delay(bool any, double earliest, double now);
void schedule_animation_repaint(GuiContext& gui, bool any, double earliest);

// The picture the store holds for a vault path at the width the note asks for, when it is
// ready to draw; asking marks it used in this frame. None without a store.
std::optional<note_layout::PictureState> cached_image(note_layout::PictureSource* store, std::string_view path,
                                                         std::optional<float> width);

}  // namespace tavrik
