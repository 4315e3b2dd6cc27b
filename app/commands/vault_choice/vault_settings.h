#pragma once
// The settings pages' vault and font asks: another vault, a new encrypted one, its passphrase,
// what this computer keeps of it, whether plugins may have it, and the fonts and backdrop
// picked from files.

#include "ui/pages/settings_pages/settings_action.h"

namespace tavrik {

struct App;

// False for the asks it leaves to the caller.
bool vault_settings_action(App& app, const SettingsAction& action, double now);

}  // namespace tavrik
