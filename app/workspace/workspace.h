#pragma once
// A vault's tabs and their layout kept in its workspace file, and the application-wide session
// written beside it. Only paths inside the open vault are ever saved or reopened: the
// workspace file travels with the vault, so a path it names outside the vault is not trusted.

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/settings/workspace_file.h"

namespace tavrik {

struct App;

// A tab's saved form: a note, board or drawing inside the vault (a note opened read-only by
// choice is not kept), or a view; none when the tab can't be brought back.
std::optional<session::TabEntry> saved_tab(const App& app, std::uint64_t tab);

// The workspace the live tabs make (kept-aside plugin-view tabs put back at their places).
Workspace workspace_of(const App& app);
// Writes the workspace file and the session; nothing when the application does not write its
// own files or while a restore is under way.
void save_workspace(App& app);
// Reopens the workspace's tabs into new tab groups; entries that are gone, outside the vault or
// repeated are left out; a view no plugin provides is kept aside at its place.
void restore_workspace(App& app, const Workspace& workspace, double now);
// When a vault opens: restores its workspace, or writes one when it has none or in a preview.
void restore_or_write_workspace(App& app, double now);

}  // namespace tavrik
