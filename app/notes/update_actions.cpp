#include "app/notes/update_actions.h"

#include <algorithm>

#include "app/process/logging/not_in_build.h"
#include "app/notes/documents/save_all.h"
#include "app/process/record/app.h"
#include "app/process/version.h"
#include "update/update_source.h"
#include "app/desktop/shell.h"
#include "app/process/vault/sealed_ops.h"
#include "app/process/vault/vault_notice.h"
#include "app/process/vault/switch_vault.h"

namespace tavrik {
namespace {

Updater& updater_of(App& app) {
    if (!app.updater) app.updater = updater_not_in_build();
    return *app.updater;
}

}  // namespace

std::string update_channel(std::string_view setting, const std::optional<std::string>& held) {
    const bool usable = !setting.empty() && setting.size() <= 32 &&
                        std::all_of(setting.begin(), setting.end(), [](char c) {
                            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
                        });
    if (usable) return std::string(setting);
    return held ? *held : std::string("stable");
}

void check_for_updates_now(App& app, double now) {
    if (app.preview_mode) return;
    Updater& updater = updater_of(app);
    const std::string channel = update_channel(app.settings.update_channel, updater.state().channel);
    if (Result<void> started = updater.spawn_download(channel, true); !started) set_status(app, started.error(), now);
}

void install_update_now(App& app, double now) {
    if (app.preview_mode) {
        set_status(app, "A preview doesn't update tavrik", now);
        return;
    }
    Updater& updater = updater_of(app);
    UpdateProgress state = updater.state();
    if (!updater.turned_off() && state.kind == UpdateProgress::Kind::Elsewhere) {
        const std::string target = build_update_settings(kVersion).build_target;
        auto build = std::find_if(state.builds.begin(), state.builds.end(),
                                  [&](const UpdateBuild& b) { return b.platform == target; });
        if (build != state.builds.end()) {
            if (!app.shell) app.shell = system_shell();
            (void)app.shell->open_url(build->address);
            return;
        }
    }
    if (state.kind != UpdateProgress::Kind::Staged) {
        check_for_updates_now(app, now);
        return;
    }
    std::vector<SaveFailure> failures = save_all(app, now);
    if (!failures.empty()) {
        std::string text;
        for (const SaveFailure& f : failures) {
            if (!text.empty()) text += "\n";
            text += f.path.filename().string() + ": " + f.error;
        }
        post_warning(app, "Not updated: notes couldn't be saved", text, now);
        return;
    }
    if (!app.config_home) return;
    state = updater.state();
    Result<void> swapped = state.kind == UpdateProgress::Kind::Staged
                               ? updater.swap_in_and_start(state, kRunningVersion, *app.config_home)
                               : Result<void>(make_error("no update is ready"));
    if (!swapped) {
        post_warning(app, "Couldn't update", swapped.error() + ".", now);
        return;
    }
    save_workspace(app);
    seal_after_save(app, now);
    app.closing_confirmed = true;
}

}  // namespace tavrik
