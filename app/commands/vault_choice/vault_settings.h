#pragma once
// The settings pages' vault and font asks: another vault, a new encrypted one, its passphrase,
// what this computer keeps of it, whether plugins may have it, and the fonts and backdrop
// picked from files.

#include "ui/pages/settings_pages/settings_action.h"

namespace tavrik {

struct App;
struct VaultFlags;

// False for the asks it leaves to the caller.
bool vault_settings_action(App& app, const SettingsAction& action, double now);

// What the General page shows of the open vault: set only for an encrypted one.
VaultFlags open_vault_flags(const App& app);

}  // namespace tavrik
