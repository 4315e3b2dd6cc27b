#pragma once
// Lane events as a plugin's script hears them: each becomes an object whose "action" names it
// ("move", "tick", "click", "add") with the lane and card indices or the typed text. They are
// queued as actions of the view under the lanes part's target; a part without a target has
// nobody to hear them, so its events are dropped.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/value/value.h"
#include "ui/views/lanes/lanes_board.h"

namespace tavrik {

Value lane_event_object(const LaneEvent& event);

struct LaneViewAction {
    std::string target;
    Value action;
    friend bool operator==(const LaneViewAction&, const LaneViewAction&) = default;
};

std::vector<LaneViewAction> lane_view_actions(std::optional<std::string_view> target,
                                              std::span<const LaneEvent> events);

}  // namespace tavrik
