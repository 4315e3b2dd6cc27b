#include "app/process/record/dev_mode.h"

#include "app/process/record/app.h"
#include "app/process/ui_registry.h"

namespace tavrik {

void follow_dev_mode(App& app) {
    if (app.dev_mode) {
        if (!app.dev_mode_applied) {
            app.dev_mode_applied = true;
            register_command(app.registry, extra_command_from_strs(kFrameTimingsCommand, "Developer", "Show frame timings"));
        }
        return;
    }
    if (app.settings.developer == app.dev_mode_applied) return;
    app.dev_mode_applied = app.settings.developer;
    if (app.dev_mode_applied) {
        register_command(app.registry, extra_command_from_strs(kFrameTimingsCommand, "Developer", "Show frame timings"));
    } else {
        remove_items_with_id(app.registry, kFrameTimingsCommand);
        app.frame_timings_shown = false;
    }
}

}  // namespace tavrik
