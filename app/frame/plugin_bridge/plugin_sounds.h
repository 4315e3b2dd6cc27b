#pragma once
// A plugin's sound request, played through the application's sound state.

#include <string_view>

#include "script/runtime/host_request.h"

namespace tavrik {

struct App;

// Checks the plugin's `sound` permission and the "play sounds" setting, reads a named sound
// from the plugin's folder (inside it, at most 16 MiB), then plays, feeds or stops; every
// outcome goes to the plugin's log.
void handle_plugin_sound(App& app, std::string_view plugin, const script::req::Sound& request);

}  // namespace tavrik
