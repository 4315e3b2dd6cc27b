#pragma once
// The card drawn for a sound embedded in a note, and the page dots under paged screens.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

struct AudioPlayerView {
    bool has_duration = false;
    float duration = 0.0f;
    std::string title = {};
    std::optional<std::string> status = {};
    float position = 0.0f;
    bool playing = false;
    bool has_position = false;
    bool available = true;
};

// Action codes: -1 nothing, 0 play/pause, 1 seek (to the returned position), 2 back to start.
std::pair<int, float> audio_player(const KitContext& kit, const ImRect& rect, Id id,
                                   const AudioPlayerView& view);

struct SlideTimer {
    std::optional<std::string> hint = {};
    float progress = 0.0f;
    std::uint8_t state = 2;  // 0 running, 1 paused, 2 no automatic advance
};

// Actions: 2 nothing, 0 go to the returned page, 1 pause or resume.
std::pair<int, std::size_t> slide_dots(const KitContext& kit, Id id, std::size_t count,
                                       std::size_t current, const SlideTimer& timer, ImVec2 centre);
std::vector<float> dot_widths(Id id, std::size_t count, std::size_t current);

}  // namespace tavrik
