#pragma once
// The editor area's tab groups: each an ordered list of tab ids with its current tab, arranged
// by a binary split tree, with a focused group and a counter of group ids that only grows.
// The smallest form the shell's routines need; the editor-area issue grows it.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

using TabId = std::uint64_t;
using GroupId = std::uint64_t;

struct TabGroup {
    GroupId id = 0;
    std::vector<TabId> tabs;
    std::optional<TabId> current;
};

// A leaf names a group; a split holds two children side by side (or one above the other).
struct SplitNode {
    std::optional<GroupId> group;
    bool stacked = false;  // children one above the other
    float ratio = 0.5f;
    std::unique_ptr<SplitNode> first;
    std::unique_ptr<SplitNode> second;
};

struct TabGroups {
    std::vector<TabGroup> groups;
    std::unique_ptr<SplitNode> tree;
    GroupId focused = 0;
    GroupId next_id = 1;

    // One empty group (id 0), focused.
    TabGroups();
};

struct GroupPlacement {
    GroupId group = 0;
    ImRect rect;
};

struct SplitDivider {
    ImRect rect;
    bool stacked = false;
};

inline constexpr float kDividerWidth = 4.0f;

TabGroup* find_group(TabGroups& groups, GroupId id);
std::optional<GroupId> group_of_tab(const TabGroups& groups, TabId tab);
// Takes the tab out; the group's current tab moves to a neighbour and an emptied group goes
// (unless it is the last one).
void remove_tab_from_groups(TabGroups& groups, TabId tab);
// Puts `added` beside `target`: after it or before it, across or stacked.
void split_tree_insert(TabGroups& groups, GroupId target, GroupId added, bool stacked, bool after);
void split_tree_layout(const SplitNode& node, const ImRect& rect, std::vector<GroupPlacement>& placements,
                       std::vector<SplitDivider>& dividers);

// Side 0..3: 2 and 3 split the other way (stacked), 1 and 3 put the new group after.
std::optional<GroupId> split_off_tab(TabGroups& groups, GroupId beside, int side, TabId tab);
std::pair<std::vector<GroupPlacement>, std::vector<SplitDivider>> group_layout(const TabGroups& groups,
                                                                               const ImRect& area);

}  // namespace tavrik
