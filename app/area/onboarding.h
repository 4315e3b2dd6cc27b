#pragma once
// The window's welcome: the tour over everything on first start and after app.welcome (the
// editor area's own greeting is the empty area's, app/panels/empty_area.h).

#include <cstdint>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/shell/commands/command_registry.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/looks/onboarding/welcome_stage.h"

namespace tavrik {

struct App;
struct PreviewScene;

struct Onboarding {
    WelcomeStage stage;
    // The built-in commands, for the chords the tour's hint rows show.
    commands::CommandRegistry commands = commands::builtin_registry();
};

// Per frame, in the overlay stage: app.welcome's request opens a fresh tour; the first start
// opens it (never in a preview); its first end marks it seen and saves the settings once.
// The tour keeps `top` points free above it for the window's title bar; once it closes the note
// in front has the keys again.
void show_welcome_overlay(App& app, GuiContext& g, double now, float top);

// A command run by its chord while the tour is open closes the tour first, so that what it does
// is in front; false when no tour was open.
bool close_tour_for_command(App& app);

// A preview of the tour opens on `scene`'s slide (0 is the greeting, 1 to 6 the slides).
void open_preview_tour(App& app, const PreviewScene& scene, double now);

}  // namespace tavrik
