#pragma once
// The application's side of the settings and session files: saving its Settings after a
// change (throttled by the saver, flushed at quit), showing what the files' readers had to
// tell the user, and writing the session at quit.

#include <functional>

#include "app/process/ui_registry.h"
#include "ui/shell/commands/command_registry.h"

namespace tavrik {

struct App;
struct Settings;

// The settings' bindings in the form the frame's key hook reads.
KeyBindings app_key_bindings(const commands::KeyBindings& bindings);

// Keeps the settings: called after every change the application makes to them.
void save_settings(App& app);
// Keeps a change the application made on its own (the welcome tour marked seen), already made
// to app.settings: a settings file another program wrote meanwhile gets the change and keeps
// the rest of what it says.
void save_settings_change(App& app, const std::function<void(Settings&)>& change);
// Per frame: a save held back by the half-second gap lands once the gap has passed.
void tick_settings_save(App& app);
// Writes a held-back save at once (quit, closing the settings window).
void flush_settings_save(App& app);
// The settings and session readers' notices and the saver's write failure, on the status line.
void show_settings_notices(App& app, double now);
// The session file from what the application knows: the open vault (while none is open, the
// one the session named at start), panel widths, collapsed folders and the window's place.
void save_app_session(App& app);

}  // namespace tavrik
