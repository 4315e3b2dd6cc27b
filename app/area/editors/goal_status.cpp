#include "app/area/editors/goal_status.h"

#include <string>

#include "app/process/status/status_sources.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {

std::optional<StatusItem> demo_goal_item(const StatusContext& context) {
    if (context.words == 0) return std::nullopt;
    StatusItem item = plain_status_item("goal", std::to_string(context.words) + " / " + std::to_string(kDemoWordGoal) + " words");
    item.hint = "Words toward today's goal";
    item.color = "accent";
    item.icon = builtin_icon("bulb");
    return item;
}

void add_goal_status(StatusItems& store, std::string_view plugin) { add_status_source(store, plugin, demo_goal_item); }

}  // namespace tavrik
