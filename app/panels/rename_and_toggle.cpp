#include "app/panels/rename_and_toggle.h"

#include <algorithm>

#include "app/process/record/note_targets.h"
#include "app/process/record/app.h"

namespace tavrik {

void toggle_light_dark(App& app) {
    ThemeMode& mode = app.settings.mode;
    if (mode == ThemeMode::Dark) {
        mode = ThemeMode::Light;
    } else if (mode == ThemeMode::Light) {
        mode = ThemeMode::Dark;
    } else {
        mode = app.theme.dark ? ThemeMode::Light : ThemeMode::Dark;
    }
    persist_settings(app);
}

std::optional<std::size_t> front_plugin_view(const App& app) {
    const EditorGroup& group = focused_group(app.groups);
    if (!group.current) return std::nullopt;
    for (std::size_t i = 0; i < app.plugin_view_tabs.size(); ++i) {
        if (app.plugin_view_tabs[i].tab_id == *group.current) return i;
    }
    return std::nullopt;
}

}  // namespace tavrik
