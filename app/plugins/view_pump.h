#pragma once
// Once a frame, after the plugins' requests: the views the window asked for and what the person
// did in them go to the plugins' scripts, and the commands views ran are run.

#include <optional>
#include <string>

#include "ui/views/view_parts/plugin_views.h"

namespace tavrik {

struct App;

// A view whose description a plugin's script is asked to make.
using ViewDrawRequest = PluginViewRequest;

inline constexpr std::string_view kViewNotRunning = "It isn't running: turn it on in Settings, Plugins.";
// A view of a note typed into less than this long ago waits.
inline constexpr double kViewTypingPause = 0.25;

void pump_plugin_views(App& app, double now);

}  // namespace tavrik
