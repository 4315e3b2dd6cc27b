#pragma once
// The lanes board of plugin views: side-by-side lanes of cards a plugin describes. The board
// owns no data: ticks, clicks, drags and typed cards become `LaneEvent`s for the plugin, and
// nothing moves until the plugin's next description says so.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

inline constexpr std::size_t max_lanes = 12;
inline constexpr std::size_t max_lane_cards = 500;

struct LaneCard {
    std::string text;
    std::optional<std::string> detail;
    bool done = false;
};

struct Lane {
    std::string title;
    std::vector<LaneCard> cards;
};

namespace lane_event {
// to_card: the card's index in the destination lane once taken out of its old place.
struct Move {
    std::size_t lane = 0, card = 0, to_lane = 0, to_card = 0;
    friend bool operator==(const Move&, const Move&) = default;
};
struct Tick {
    std::size_t lane = 0, card = 0;
    friend bool operator==(const Tick&, const Tick&) = default;
};
struct Click {
    std::size_t lane = 0, card = 0;
    friend bool operator==(const Click&, const Click&) = default;
};
struct Add {
    std::size_t lane = 0;
    std::string text;
    friend bool operator==(const Add&, const Add&) = default;
};
}  // namespace lane_event
using LaneEvent = std::variant<lane_event::Move, lane_event::Tick, lane_event::Click, lane_event::Add>;

// The card being dragged, kept in the toolkit's temporary memory under the board's "held" id.
struct HeldCard {
    std::size_t lane = 0;
    std::size_t card = 0;
    friend bool operator==(const HeldCard&, const HeldCard&) = default;
};

struct LanesBoardContext {
    Id id = 0;
    std::span<const Lane> lanes;  // the first `max_lanes` are drawn
    std::optional<std::string_view> adds;  // the add field's placeholder; no add rows without it
    float lane_width = 272.0f;
    float board_width = 0.0f;
    std::vector<LaneEvent>& events;
};

// Where a dragged card would land: the lane and the insertion index among its cards.
struct LaneDrop {
    std::size_t lane = 0;
    std::size_t index = 0;
    friend bool operator==(const LaneDrop&, const LaneDrop&) = default;
};

// The card rectangles of a measured board, for the drop target.
struct LanesLayout {
    ImRect board;
    float lane_width = 0.0f;
    std::vector<float> lane_lefts;
    std::vector<std::vector<ImRect>> cards;
};
std::optional<LaneDrop> lane_drop_target(const LanesLayout& layout, ImVec2 pointer);
// The move a drop asks for; none when the card would stay where it is.
std::optional<lane_event::Move> lane_move(HeldCard held, LaneDrop drop);

// Draws the board in the current region and appends this frame's events.
void lanes_board(const KitContext& kit, const LanesBoardContext& board);

// The board inside the kit's sideways-scrolling lanes frame; this frame's events.
std::vector<LaneEvent> lanes_scroll_area(const KitContext& kit, Id id, std::span<const Lane> lanes,
                                         std::optional<std::string_view> adds);

}  // namespace tavrik
