#include "app/tabs/tab_groups.h"

#include <algorithm>

namespace tavrik {
namespace {

std::unique_ptr<SplitNode> leaf(GroupId id) {
    auto node = std::make_unique<SplitNode>();
    node->group = id;
    return node;
}

SplitNode* find_leaf(SplitNode* node, GroupId id) {
    if (!node) return nullptr;
    if (node->group) return *node->group == id ? node : nullptr;
    if (SplitNode* found = find_leaf(node->first.get(), id)) return found;
    return find_leaf(node->second.get(), id);
}

// Removes the leaf of `id`; its sibling takes the parent's place.
void remove_leaf(std::unique_ptr<SplitNode>& node, GroupId id) {
    if (!node || node->group) return;
    if (node->first && node->first->group && *node->first->group == id) {
        node = std::move(node->second);
        return;
    }
    if (node->second && node->second->group && *node->second->group == id) {
        node = std::move(node->first);
        return;
    }
    remove_leaf(node->first, id);
    remove_leaf(node->second, id);
}

}  // namespace

TabGroups::TabGroups() {
    groups.push_back(TabGroup{0, {}, std::nullopt});
    tree = leaf(0);
}

TabGroup* find_group(TabGroups& groups, GroupId id) {
    for (TabGroup& g : groups.groups) {
        if (g.id == id) return &g;
    }
    return nullptr;
}

std::optional<GroupId> group_of_tab(const TabGroups& groups, TabId tab) {
    for (const TabGroup& g : groups.groups) {
        if (std::find(g.tabs.begin(), g.tabs.end(), tab) != g.tabs.end()) return g.id;
    }
    return std::nullopt;
}

void remove_tab_from_groups(TabGroups& groups, TabId tab) {
    for (std::size_t gi = 0; gi < groups.groups.size(); ++gi) {
        TabGroup& g = groups.groups[gi];
        auto it = std::find(g.tabs.begin(), g.tabs.end(), tab);
        if (it == g.tabs.end()) continue;
        std::size_t at = static_cast<std::size_t>(it - g.tabs.begin());
        g.tabs.erase(it);
        if (g.current == tab) {
            if (g.tabs.empty()) g.current.reset();
            else g.current = g.tabs[std::min(at, g.tabs.size() - 1)];
        }
        if (g.tabs.empty() && groups.groups.size() > 1) {
            GroupId gone = g.id;
            groups.groups.erase(groups.groups.begin() + static_cast<std::ptrdiff_t>(gi));
            remove_leaf(groups.tree, gone);
            if (groups.focused == gone) groups.focused = groups.groups.front().id;
        }
        return;
    }
}

void split_tree_insert(TabGroups& groups, GroupId target, GroupId added, bool stacked, bool after) {
    SplitNode* node = find_leaf(groups.tree.get(), target);
    if (!node) {
        // No place for the target: the new group goes beside the whole tree.
        auto whole = std::move(groups.tree);
        groups.tree = std::make_unique<SplitNode>();
        groups.tree->stacked = stacked;
        groups.tree->first = after ? std::move(whole) : leaf(added);
        groups.tree->second = after ? leaf(added) : std::move(whole);
        return;
    }
    node->group.reset();
    node->stacked = stacked;
    node->ratio = 0.5f;
    node->first = after ? leaf(target) : leaf(added);
    node->second = after ? leaf(added) : leaf(target);
}

void split_tree_layout(const SplitNode& node, const ImRect& rect, std::vector<GroupPlacement>& placements,
                       std::vector<SplitDivider>& dividers) {
    if (node.group) {
        placements.push_back({*node.group, rect});
        return;
    }
    const float half = kDividerWidth / 2.0f;
    if (node.stacked) {
        float cut = rect.Min.y + rect.GetHeight() * node.ratio;
        if (node.first) split_tree_layout(*node.first, ImRect(rect.Min.x, rect.Min.y, rect.Max.x, cut - half), placements, dividers);
        dividers.push_back({ImRect(rect.Min.x, cut - half, rect.Max.x, cut + half), true});
        if (node.second) split_tree_layout(*node.second, ImRect(rect.Min.x, cut + half, rect.Max.x, rect.Max.y), placements, dividers);
    } else {
        float cut = rect.Min.x + rect.GetWidth() * node.ratio;
        if (node.first) split_tree_layout(*node.first, ImRect(rect.Min.x, rect.Min.y, cut - half, rect.Max.y), placements, dividers);
        dividers.push_back({ImRect(cut - half, rect.Min.y, cut + half, rect.Max.y), false});
        if (node.second) split_tree_layout(*node.second, ImRect(cut + half, rect.Min.y, rect.Max.x, rect.Max.y), placements, dividers);
    }
}

std::optional<GroupId> split_off_tab(TabGroups& groups, GroupId beside, int side, TabId tab) {
    std::optional<GroupId> holder = group_of_tab(groups, tab);
    if (!holder) return std::nullopt;
    if (*holder == beside && find_group(groups, beside)->tabs.size() < 2) return std::nullopt;
    if (!find_group(groups, beside)) return std::nullopt;
    remove_tab_from_groups(groups, tab);
    const GroupId id = groups.next_id++;
    groups.groups.push_back(TabGroup{id, {tab}, tab});
    split_tree_insert(groups, beside, id, side == 2 || side == 3, side == 1 || side == 3);
    groups.focused = id;
    return id;
}

std::pair<std::vector<GroupPlacement>, std::vector<SplitDivider>> group_layout(const TabGroups& groups,
                                                                               const ImRect& area) {
    std::vector<GroupPlacement> placements;
    std::vector<SplitDivider> dividers;
    if (groups.tree) split_tree_layout(*groups.tree, area, placements, dividers);
    return {std::move(placements), std::move(dividers)};
}

}  // namespace tavrik
