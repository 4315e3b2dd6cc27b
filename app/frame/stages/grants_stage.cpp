#include "app/frame/stages/grants_stage.h"

#include "app/plugins/plugin_table.h"
#include "app/plugins/script_start.h"
#include "app/process/record/app.h"

namespace tavrik {

void hand_over_grants(App& app) {
    PluginTable& table = plugin_table(app);
    if (!table.grants_changed) return;
    table.grants_changed = false;
    hand_plugins_their_grants(app);
}

}  // namespace tavrik
