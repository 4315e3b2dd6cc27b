#pragma once
// The two update actions the command runner and the update settings page reach: looking for
// an update now, and installing the one that is ready. Both go through the app's Updater: the
// build's update source when it has one, else the stand-in ("updates aren't in this build").

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/process/vault_state/updater.h"

namespace tavrik {

struct App;

struct WindowFrame;

// The settings' channel when it is 1 to 32 of a-z, 0-9 and "-"; else the build's own; else "stable".
std::string choose_update_channel(std::string_view setting, const std::optional<std::string>& own);

void check_for_updates_now(App& app, double now);
// A ready build: asks the frame to restart to it. One this copy can't install: opens its download.
// Else looks now.
void install_update_now(App& app, double now);
// Saves every note, puts the ready build in place, starts it and quits. A note that can't be saved
// stops it with the quit dialog; a failed swap with a notice, and the window stays.
void restart_to_update(App& app, WindowFrame& frame, double now);

}  // namespace tavrik
