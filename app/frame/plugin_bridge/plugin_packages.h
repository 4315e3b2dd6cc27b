#pragma once
// Installed plugins managed from the window: the answers to the approval, install and removal
// dialogs, removing a plugin with or without its data, picking a package or a plugin folder
// from the plugins page, and the facts that page shows.

#include <cstddef>
#include <string_view>

namespace tavrik {

struct App;

// Stops the plugin, closes its tabs, deletes its folder (a linked folder: the link only) and,
// unless `keep_data`, its data folder and the secrets its store lists; then forgets its grants,
// pinned keys, log lines and site uses. A failure to delete leaves the grants as they were.
void remove_plugin(App& app, std::string_view plugin, bool keep_data, double now);

// Carries out the answer when the pending dialog is the approval prompt, the install review or
// the removal question; false (nothing taken) for any other dialog.
bool answer_plugin_dialog(App& app, std::size_t answer, double now);

// "Install a plugin": a picked package goes to the install review.
void install_plugin_from_file(App& app, double now);
// "Load a plugin folder": the picked folder is linked in as a plugin in development.
void link_plugin_folder(App& app, double now);
// The removal question for the installed plugin under this folder name.
void ask_to_remove_plugin(App& app, std::string_view key);
// The plugins page's switch. Switching on a plugin that runs a script asks about everything it
// asks for again (the approval prompt); the approval turns it on. Switching off, or on for a
// plugin that runs nothing, records the choice, and off also stops it and closes its tabs.
void switch_plugin(App& app, std::string_view plugin, bool on, double now);


}  // namespace tavrik
