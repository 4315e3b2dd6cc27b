#include "app/notes/update_actions.h"

#include <algorithm>

#include "app/process/logging/not_in_build.h"
#include "app/notes/quit.h"
#include "app/process/record/app.h"
#include "shared/version.h"
#include "update/update_source.h"
#include "app/desktop/shell.h"
#include "app/process/vault/vault_notice.h"

namespace tavrik {
namespace {

Updater& updater_of(App& app) {
    if (!app.updater) app.updater = updater_not_in_build();
    return *app.updater;
}

}  // namespace

std::string choose_update_channel(std::string_view setting, const std::optional<std::string>& own) {
    const bool usable = !setting.empty() && setting.size() <= 32 &&
                        std::all_of(setting.begin(), setting.end(), [](char c) {
                            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
                        });
    if (usable) return std::string(setting);
    return own ? *own : std::string("stable");
}

void check_for_updates_now(App& app, double now) {
    if (app.preview_mode) return;
    Updater& updater = updater_of(app);
    const std::optional<UpdateOrigin> origin = updater.origin();
    const std::string channel =
        choose_update_channel(app.settings.update_channel, origin ? std::optional(origin->own_channel) : std::nullopt);
    if (Result<void> started = updater.spawn_download(channel, true); !started) set_status(app, started.error(), now);
}

void install_update_now(App& app, double now) {
    if (app.preview_mode) {
        set_status(app, "A preview doesn't update tavrik", now);
        return;
    }
    Updater& updater = updater_of(app);
    UpdateStatus state = updater.state();
    if (!updater.turned_off() && state.kind == UpdateStatus::Kind::NotInstallable) {
        const std::string target = build_update_settings(kVersion).build_target;
        auto build = std::find_if(state.builds.begin(), state.builds.end(),
                                  [&](const UpdateBuild& b) { return b.platform == target; });
        if (build != state.builds.end()) {
            if (!app.shell) app.shell = system_shell();
            (void)app.shell->open_url(build->address);
            return;
        }
    }
    if (state.kind != UpdateStatus::Kind::Ready) {
        check_for_updates_now(app, now);
        return;
    }
    app.restart_to_update = true;
}

void restart_to_update(App& app, WindowFrame& frame, double now) {
    app.restart_to_update = false;
    Updater& updater = updater_of(app);
    if (!app.config_home || updater.state().kind != UpdateStatus::Kind::Ready) return;
    (void)quit_after_clean_save(app, frame, [&] {
        // Taken again after the save: a look may have replaced the ready build meanwhile.
        const UpdateStatus state = updater.state();
        Result<void> swapped = state.kind == UpdateStatus::Kind::Ready
                                   ? updater.swap_in_and_start(state, kRunningVersion, *app.config_home)
                                   : Result<void>(make_error("no update is ready"));
        if (!swapped) post_warning(app, "Couldn't update", swapped.error() + ".", now);
        return static_cast<bool>(swapped);
    });
}

}  // namespace tavrik
