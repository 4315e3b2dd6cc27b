#pragma once
// A plugin view's lane events on their way to the plugin's script: each becomes a view action
// under the lanes part's target and goes to the plugin host. Without a target they are dropped.

#include <optional>
#include <span>
#include <string_view>

#include "shared/result.h"
#include "ui/views/lanes/lanes_board.h"

namespace tavrik {

struct App;

// The number of actions the host took; the host's first refusal stops the rest.
Result<std::size_t> deliver_lane_events(App& app, std::string_view plugin, std::optional<std::string_view> target,
                                        std::span<const LaneEvent> events);

}  // namespace tavrik
