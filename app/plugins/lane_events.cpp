#include "app/plugins/lane_events.h"

#include "app/process/area_state/dialog_hosts.h"
#include "app/process/record/app.h"
#include "ui/views/lanes/lane_actions.h"

namespace tavrik {

Result<std::size_t> deliver_lane_events(App& app, std::string_view plugin, std::optional<std::string_view> target,
                                        std::span<const LaneEvent> events) {
    std::size_t taken = 0;
    for (const LaneViewAction& action : lane_view_actions(target, events)) {
        if (Result<void> queued = app.dialog_hosts.plugins->queue_view_action(app, plugin, action.target, action.action);
            !queued)
            return std::move(queued).take_error();
        ++taken;
    }
    return taken;
}

}  // namespace tavrik
