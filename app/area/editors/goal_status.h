#pragma once
// The demo's daily writing goal in the status bar: the current note's words toward 500.

#include <optional>
#include <string_view>
#include <vector>

#include "ui/shell/status/status_items.h"

namespace tavrik {

inline constexpr std::size_t kDemoWordGoal = 500;

// None for a note without words; else "{words} / 500 words", with no cap at the goal.
std::optional<StatusItem> demo_goal_item(const StatusContext& context);

// Adds the goal as a live status source under the plugin id.
void add_goal_status(StatusItems& store, std::string_view plugin);

}  // namespace tavrik
