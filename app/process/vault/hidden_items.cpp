#include "app/process/vault/hidden_items.h"

#include "app/process/record/app.h"
#include "ui/pages/settings/settings_store.h"

namespace tavrik {

void toggle_hidden_items(App& app, double now) {
    app.settings.show_hidden = !app.settings.show_hidden;
    // The setting stays flipped in memory whether or not it can be written; the saver reports
    // its own failures.
    if (app.saves_settings && app.persists && app.settings_saver) {
        app.settings_saver->save(app.settings, SettingsSaver::Clock::now());
        app.settings_saver->flush();
    }
    set_status_str(app, app.settings.show_hidden ? "Hidden items are shown, faded" : "Hidden items are out of sight again",
                   now);
}

}  // namespace tavrik
