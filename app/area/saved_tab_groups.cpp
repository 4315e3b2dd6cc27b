#include "app/area/saved_tab_groups.h"

#include <algorithm>

#include "app/process/record/app.h"
#include "app/area/workspace.h"

namespace tavrik {

std::vector<SavedTabGroup> saved_tab_groups(const TabGroups& groups, const std::vector<GroupId>& ids,
                                            const std::function<std::optional<session::TabEntry>(TabId)>& saved_tab) {
    std::vector<SavedTabGroup> out;
    for (GroupId id : ids) {
        auto group = std::find_if(groups.groups.begin(), groups.groups.end(), [id](const EditorGroup& g) { return g.id == id; });
        if (group == groups.groups.end()) continue;
        SavedTabGroup saved;
        for (TabId tab : group->tabs) {
            std::optional<session::TabEntry> entry = saved_tab(tab);
            if (!entry) continue;
            if (group->current == tab && !saved.current) saved.current = saved.tabs.size();
            saved.tabs.push_back(std::move(*entry));
        }
        out.push_back(std::move(saved));
    }
    return out;
}

std::vector<SavedTabGroup> saved_tab_groups(const App& app, const std::vector<GroupId>& ids) {
    return saved_tab_groups(app.groups, ids, [&app](TabId tab) { return saved_tab(app, tab); });
}

}  // namespace tavrik
