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

// The settings' channel when it is 1 to 32 of a-z, 0-9 and "-"; else the state's; else "stable".
std::string update_channel(std::string_view setting, const std::optional<std::string>& held);

void check_for_updates_now(App& app, double now);
void install_update_now(App& app, double now);

}  // namespace tavrik
