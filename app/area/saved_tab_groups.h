#pragma once
// The editor area's tab groups as a workspace keeps them: per group, the tabs that can be
// brought back and which of them is the group's current one.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "app/process/tabs/tab_groups.h"
#include "ui/pages/settings/session_file.h"

namespace tavrik {

struct App;

struct SavedTabGroup {
    std::optional<std::size_t> current;  // into tabs
    std::vector<session::TabEntry> tabs;
    friend bool operator==(const SavedTabGroup&, const SavedTabGroup&) = default;
};

// For each id in order (an id no group has gives no entry): the group's tabs that `saved_tab`
// gives a saved form, in tab order, and the position among them of the current tab; none when
// the group has no current tab or it can't be saved. A group with nothing to save still gives
// an entry.
std::vector<SavedTabGroup> saved_tab_groups(const TabGroups& groups, const std::vector<GroupId>& ids,
                                            const std::function<std::optional<session::TabEntry>(TabId)>& saved_tab);
std::vector<SavedTabGroup> saved_tab_groups(const App& app, const std::vector<GroupId>& ids);

}  // namespace tavrik
