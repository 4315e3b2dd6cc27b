#pragma once
// Where the window starts, runs and ends the welcome tour and plays the hello greeting. The frame
// calls `show_welcome_tour` once per frame while drawing its overlays, `open_welcome_tour` for
// the command app.welcome, and `play_hello` where the editor area has no tab open.

#include <functional>
#include <optional>
#include <string_view>

#include "ui/shell/commands/command_registry.h"
#include "ui/looks/onboarding/welcome_tour.h"
#include "ui/pages/settings/settings.h"

namespace tavrik {

struct WelcomeStage {
    std::optional<TourState> tour;  // absent while the tour is closed
};

// Writes the settings file the application's usual way (nothing when it may not save).
using SaveSettings = std::function<void(const Settings&)>;

// Starts the tour while it has not been seen (never in a preview), runs it while open, and on its
// end marks it seen and saves the settings once. A tour reopened after that saves nothing.
// `top` points are kept free above it for the window's title bar. True when it closed in this frame.
bool show_welcome_tour(WelcomeStage& stage, Settings& settings, bool preview, const ChordSource& chords,
                       GuiContext& g, const KitContext& kit, double now, const SaveSettings& save, float top = 0.0f);

// Closes an open tour as its close button does (marking it seen); true when one was open.
bool close_welcome_tour(WelcomeStage& stage, Settings& settings, const SaveSettings& save);

// A fresh tour from its first page, whatever `welcome_seen` says.
void open_welcome_tour(WelcomeStage& stage, double now);

// The text of each command's key chord as the user's bindings stand now.
ChordSource command_chord_source(const commands::KeyBindings& bindings, const commands::CommandRegistry& registry);

// The greeting of an empty editor area, `seconds` after it appeared; repaints are asked for
// while it moves, and with motion off it shows its end.
void play_hello(const KitContext& kit, ImDrawList* dl, const ImRect& rect, std::string_view greeting, double seconds,
                MotionLevel motion);

}  // namespace tavrik
