#include "app/area/onboarding.h"

#include <algorithm>
#include <memory>

#include "app/process/command_line/run_options.h"
#include "app/process/record/app_settings.h"
#include "app/process/record/app.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {
namespace {

Onboarding& onboarding(App& app) {
    if (!app.onboarding) app.onboarding = std::make_shared<Onboarding>();
    return *app.onboarding;
}


SaveSettings settings_saver(App& app) {
    return [&app](const Settings&) {
        if (app.config_home) save_settings_change(app, [](Settings& settings) { settings.welcome_seen = true; });
    };
}

}  // namespace

void show_welcome_overlay(App& app, GuiContext& g, double now, float top) {
    Onboarding& o = onboarding(app);
    // app.welcome asks for a fresh tour, whatever was seen before.
    if (app.welcome_tour_started) {
        open_welcome_tour(o.stage, now);
        app.welcome_tour_started.reset();
    }
    // The open tour has the keyboard: what held it behind (the note, on a first start) lets go,
    // and has it back once the tour closes.
    if (o.stage.tour && g.focused()) g.surrender_focus(*g.focused());
    const ChordSource chords = command_chord_source(app.settings.bindings, o.commands);
    if (show_welcome_tour(o.stage, app.settings, app.preview_mode, chords, g, KitContext{app.theme, app.face}, now,
                          settings_saver(app), top))
        app.focus_editor_request = true;
}

bool close_tour_for_command(App& app) {
    if (!app.onboarding || !app.onboarding->stage.tour) return false;
    close_welcome_tour(app.onboarding->stage, app.settings, settings_saver(app));
    app.focus_editor_request = true;
    return true;
}

void open_preview_tour(App& app, const PreviewScene& scene, double now) {
    if (scene.kind != SceneKind::Welcome) return;
    Onboarding& o = onboarding(app);
    open_welcome_tour(o.stage, now);
    o.stage.tour->page = static_cast<std::uint32_t>(std::min<std::uint64_t>(scene.slide.value_or(0), 6));
}

}  // namespace tavrik
