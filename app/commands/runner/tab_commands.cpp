// Tabs: stepping through a group, closing the others, splitting and closing splits, and views.

#include <algorithm>

#include "app/commands/runner/note_commands.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"

namespace tavrik {

void cycle_tab(App& app, bool forward, double now) {
    if (app.groups.groups.empty()) return;
    const EditorGroup& group = focused_group(app.groups);
    if (group.tabs.empty()) return;
    std::size_t at = 0;
    if (group.current) {
        auto it = std::find(group.tabs.begin(), group.tabs.end(), *group.current);
        if (it != group.tabs.end()) at = static_cast<std::size_t>(it - group.tabs.begin());
    }
    const std::size_t n = group.tabs.size();
    place_tab(app, group.tabs[forward ? (at + 1) % n : (at + n - 1) % n], now);
}

void close_other_tabs(App& app, TabId tab, bool to_the_right, double now) {
    const auto group_id = group_of_tab(app.groups, tab);
    if (!group_id) return;
    const EditorGroup* group = find_group(app.groups, *group_id);
    if (!group) return;
    const std::vector<TabId> tabs = group->tabs;
    const auto at = static_cast<std::size_t>(std::find(tabs.begin(), tabs.end(), tab) - tabs.begin());
    for (std::size_t i = tabs.size(); i-- > 0;) {
        if (tabs[i] == tab || (to_the_right && i <= at)) continue;
        close_tab(app, tabs[i], now);
    }
}

void split_focused_group(App& app, bool down, double now) {
    if (app.groups.groups.empty()) return;
    const EditorGroup& group = focused_group(app.groups);
    if (!group.current) return;
    const TabId tab = *group.current;
    if (!split_off_tab(app.groups, group.id, down ? 3 : 1, tab)) {
        set_status_str(app, "A split needs a note on each side: open another one first", now);
        return;
    }
    place_tab(app, tab, now);
}

void close_focused_split(App& app, double now) {
    if (app.groups.groups.size() < 2) return;
    const EditorGroup closing = focused_group(app.groups);
    const auto ids = group_ids_in_order(app.groups);
    auto it = std::find(ids.begin(), ids.end(), closing.id);
    if (it == ids.end()) return;
    const GroupId into = it == ids.begin() ? *(it + 1) : *(it - 1);
    // Moving the last tab out takes the group away with it; an empty group goes on its own.
    for (TabId tab : closing.tabs) move_tab(app.groups, tab, into, std::nullopt);
    if (find_group(app.groups, closing.id)) {
        remove_split_leaf(app.groups.root, closing.id);
        std::erase_if(app.groups.groups, [&](const EditorGroup& g) { return g.id == closing.id; });
        tidy_split(app.groups.root);
    }
    app.groups.focused = into;
    if (const EditorGroup* target = find_group(app.groups, into); target && target->current)
        place_tab(app, *target->current, now);
    refresh_current_note(app);
    save_workspace(app);
}

void open_plugin_view(App& app, std::string_view view_id, double now) {
    const auto tab = make_plugin_view_tab(app, view_id, {});
    if (!tab) {
        set_status(app, "There's no view “" + std::string(view_id) + "”", now);
        return;
    }
    insert_after_current(app.groups, *tab);
    place_tab(app, *tab, now);
    save_workspace(app);
}

}  // namespace tavrik
