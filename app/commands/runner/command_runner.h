#pragma once
// Turning a command into its effect. Every way of asking for a command ends here: chords, the
// palette, menus, bar buttons, the editors' responses, notice actions and plugins. Plugins hear
// of each command (`command.ran`) once, before it acts.

#include <optional>
#include <string_view>

#include "ui/shell/commands/command_table.h"

namespace tavrik {

struct App;

// What the runner reads of the window and asks of it; the frame applies the requests.
struct CommandGui {
    float zoom = 1.0f;                       // the GUI zoom factor, changed in place
    bool fullscreen = false;                 // the window is full screen now
    std::optional<bool> fullscreen_request;  // full screen (true) or a normal window (false)
    bool tree_has_focus = false;             // the file tree ("sidebar-tree-keys") holds the keys
};

inline constexpr float kMinZoom = 0.2f;
inline constexpr float kMaxZoom = 5.0f;
// Link titles are asked for at most this many bare addresses of a note per command.
inline constexpr std::size_t kLinkTitlesAsked = 50;

void run_command(App& app, CommandGui& gui, commands::Command command, double now);

// A built-in id, "view.open.{view}", "panel.toggle.{panel}", "dev.frame-timings", "drawing.new",
// "board.new", or a command registered at run time; "Unknown command “{}”" otherwise.
void run_command_by_id(App& app, CommandGui& gui, std::string_view id, double now);

// Sets the pending dialog to the "Connect to a server" form, its server filled in when the open
// vault is a remote vault's marker file.
void open_connect_dialog(App& app);

// The zoom factor a step of `delta` gives: kept within 0.2 and 5.0, rounded to one decimal.
float stepped_zoom(float zoom, float delta);

}  // namespace tavrik
