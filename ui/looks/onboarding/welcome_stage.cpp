#include "ui/looks/onboarding/welcome_stage.h"

#include "ui/shell/commands/binding_edit.h"
#include "ui/looks/onboarding/hello_screen.h"

namespace tavrik {

namespace {

void mark_seen(Settings& settings, const SaveSettings& save) {
    if (settings.welcome_seen) return;
    settings.welcome_seen = true;
    if (save) save(settings);
}

}  // namespace

bool show_welcome_tour(WelcomeStage& stage, Settings& settings, bool preview, const ChordSource& chords,
                       GuiContext& g, const KitContext& kit, double now, const SaveSettings& save, float top) {
    if (!stage.tour && !settings.welcome_seen && !preview) open_welcome_tour(stage, now);
    if (!stage.tour) return false;
    TourState state = *stage.tour;
    stage.tour.reset();
    const bool still = settings.motion == MotionLevel::Off;
    if (run_welcome_tour(state, g, kit, settings.greeting, chords, still, now, top)) {
        stage.tour = state;
        return false;
    }
    mark_seen(settings, save);
    return true;
}

bool close_welcome_tour(WelcomeStage& stage, Settings& settings, const SaveSettings& save) {
    if (!stage.tour) return false;
    stage.tour.reset();
    mark_seen(settings, save);
    return true;
}

void open_welcome_tour(WelcomeStage& stage, double now) { stage.tour = TourState{0, 0.0, now, false}; }

ChordSource command_chord_source(const commands::KeyBindings& bindings, const commands::CommandRegistry& registry) {
    return [&bindings, &registry](commands::Command command) -> std::optional<std::string> {
        const std::optional<commands::KeyChord> chord =
            commands::effective_chord(bindings, registry, commands::command_id(command));
        if (!chord) return std::nullopt;
        return commands::shortcut_text(*chord);
    };
}

void play_hello(const KitContext& kit, ImDrawList* dl, const ImRect& rect, std::string_view greeting, double seconds,
                MotionLevel motion) {
    const bool still = motion == MotionLevel::Off;
    const double t = still ? hello_seconds : seconds;
    hello_screen(kit, dl, rect, greeting, t);
    if (!still && t < hello_seconds) gui().request_repaint();
}

}  // namespace tavrik
