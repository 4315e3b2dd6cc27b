#pragma once
// A vault's tabs and their layout kept in its workspace file, and the application-wide session
// written beside it. Only paths inside the open vault are ever saved or reopened: the
// workspace file travels with the vault, so a path it names outside the vault is not trusted.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/process/tabs/tab_groups.h"
#include "ui/pages/settings/workspace_file.h"

namespace tavrik {

struct App;

// What the workspace file keeps of one tab: its document's path, or a view and its saved state.
struct WorkspaceTab {
    TabId tab = 0;
    session::TabEntry entry;
};
// None for a tab whose document lies outside the open vault (or with no vault), a note opened
// read-only for this run, and a plugin-view tab (views keep no state in this build).
std::optional<WorkspaceTab> workspace_tab(const App& app, TabId tab);
// The same tab's saved form alone.
std::optional<session::TabEntry> saved_tab(const App& app, TabId tab);

// The workspace the live tabs make (kept-aside plugin-view tabs put back at their places).
Workspace workspace_of(const App& app);
// Each open note from outside the vault, by its group's place and its own among the group's
// tabs, with its scroll and caret: what the session keeps of them.
std::vector<OutsideTab> outside_tabs_of(const App& app);
// Writes the workspace file and the session; nothing when the application does not write its
// own files or while a restore is under way.
void save_workspace(App& app);
// Reopens the workspace's tabs into new tab groups; entries that are gone, outside the vault or
// repeated are left out; a view no plugin provides is kept aside at its place. The session's
// outside tabs waiting to come back are put at their places (once; a gone file is left out).
void restore_workspace(App& app, const Workspace& workspace, double now);
// When a vault opens: restores its workspace, or writes one when it has none or in a preview.
void restore_or_write_workspace(App& app, double now);

}  // namespace tavrik
