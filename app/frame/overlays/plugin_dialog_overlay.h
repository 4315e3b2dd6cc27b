#pragma once
// The dialogs and wizards plugin scripts queued, drawn oldest first once the application's own
// dialog is gone.

namespace tavrik {

struct App;
struct KitContext;

// Draws the front dialog of the queue; on an answer it leaves the queue and the script hears it.
void show_plugin_dialogs(App& app, const KitContext& kit, double now);

}  // namespace tavrik
