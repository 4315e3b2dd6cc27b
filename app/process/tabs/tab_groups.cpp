#include "app/process/tabs/tab_groups.h"

#include <algorithm>

namespace tavrik {
namespace {

void collect_leaves(const SplitNode& node, std::vector<GroupId>& out) {
    if (node.is_leaf()) {
        out.push_back(*node.group);
        return;
    }
    for (const SplitChild& child : node.children) collect_leaves(child.node, out);
}

bool has_leaf(const SplitNode& node, GroupId id) {
    if (node.is_leaf()) return node.group == id;
    return std::any_of(node.children.begin(), node.children.end(),
                       [&](const SplitChild& c) { return has_leaf(c.node, id); });
}

void insert_at(EditorGroup& group, TabId tab, std::optional<std::size_t> position) {
    const std::size_t at = std::min(position.value_or(group.tabs.size()), group.tabs.size());
    group.tabs.insert(group.tabs.begin() + static_cast<std::ptrdiff_t>(at), tab);
}

}  // namespace

TabGroups::TabGroups() {
    groups.push_back(EditorGroup{std::nullopt, {}, 0});
    root = SplitNode::leaf(0);
}

EditorGroup& focused_group(TabGroups& groups) {
    if (EditorGroup* g = find_group(groups, groups.focused)) return *g;
    return groups.groups.front();
}

const EditorGroup& focused_group(const TabGroups& groups) {
    for (const EditorGroup& g : groups.groups) {
        if (g.id == groups.focused) return g;
    }
    return groups.groups.front();
}

EditorGroup* find_group(TabGroups& groups, GroupId id) {
    for (EditorGroup& g : groups.groups) {
        if (g.id == id) return &g;
    }
    return nullptr;
}

std::optional<GroupId> group_of_tab(const TabGroups& groups, TabId tab) {
    for (const EditorGroup& g : groups.groups) {
        if (std::find(g.tabs.begin(), g.tabs.end(), tab) != g.tabs.end()) return g.id;
    }
    return std::nullopt;
}

std::vector<GroupId> group_ids_in_order(const TabGroups& groups) {
    std::vector<GroupId> out;
    collect_leaves(groups.root, out);
    return out;
}

void remove_tab_from_groups(TabGroups& groups, TabId tab) {
    for (std::size_t gi = 0; gi < groups.groups.size(); ++gi) {
        EditorGroup& g = groups.groups[gi];
        auto it = std::find(g.tabs.begin(), g.tabs.end(), tab);
        if (it == g.tabs.end()) continue;
        const std::size_t at = static_cast<std::size_t>(it - g.tabs.begin());
        g.tabs.erase(it);
        if (g.current == tab) {
            if (g.tabs.empty()) g.current.reset();
            else g.current = g.tabs[std::min(at, g.tabs.size() - 1)];
        }
        if (!g.tabs.empty() || groups.groups.size() == 1) return;
        const GroupId gone = g.id;
        groups.groups.erase(groups.groups.begin() + static_cast<std::ptrdiff_t>(gi));
        std::optional<GroupId> taker = remove_split_leaf(groups.root, gone);
        tidy_split(groups.root);
        if (groups.focused == gone) groups.focused = taker.value_or(groups.groups.front().id);
        return;
    }
}

void insert_after_current(TabGroups& groups, TabId tab) {
    EditorGroup* g = find_group(groups, groups.focused);
    if (!g) return;
    auto at = g->current ? std::find(g->tabs.begin(), g->tabs.end(), *g->current) : g->tabs.end();
    g->tabs.insert(at == g->tabs.end() ? at : at + 1, tab);
}

void move_tab(TabGroups& groups, TabId tab, GroupId group, std::optional<std::size_t> position) {
    std::optional<GroupId> from = group_of_tab(groups, tab);
    if (!from || !find_group(groups, group)) return;
    if (*from == group) {
        EditorGroup& g = *find_group(groups, group);
        if (position) {
            g.tabs.erase(std::find(g.tabs.begin(), g.tabs.end(), tab));
            insert_at(g, tab, position);
        }
    } else {
        remove_tab_from_groups(groups, tab);
        insert_at(*find_group(groups, group), tab, position);
    }
    EditorGroup& target = *find_group(groups, group);
    target.current = tab;
    groups.focused = group;
}

std::optional<GroupId> split_off_tab(TabGroups& groups, GroupId beside, int direction, TabId tab) {
    std::optional<GroupId> holder = group_of_tab(groups, tab);
    if (!holder) return std::nullopt;
    EditorGroup* next_to = find_group(groups, beside);
    if (!next_to) return std::nullopt;
    if (*holder == beside && next_to->tabs.size() < 2) return std::nullopt;
    remove_tab_from_groups(groups, tab);
    const GroupId id = groups.next_group_id++;
    groups.groups.push_back(EditorGroup{tab, {tab}, id});
    const SplitAxis axis = direction == 2 || direction == 3 ? SplitAxis::Column : SplitAxis::Row;
    const bool after = direction == 1 || direction == 3;
    if (!insert_split_leaf(groups.root, beside, id, axis, after)) {
        // The beside group has no leaf (restored data): the new group goes beside the whole.
        SplitNode whole = std::move(groups.root);
        groups.root = SplitNode{};
        groups.root.axis = axis;
        groups.root.children.push_back({std::move(whole), 0.5f});
        groups.root.children.insert(after ? groups.root.children.end() : groups.root.children.begin(),
                                    SplitChild{SplitNode::leaf(id), 0.5f});
    }
    groups.focused = id;
    return id;
}

TabGroups restore_tab_groups(std::optional<std::string_view> layout,
                             const std::vector<std::vector<TabId>>& tabs,
                             const std::vector<std::optional<TabId>>& current,
                             std::optional<std::size_t> focused) {
    const std::size_t n = tabs.size();
    TabGroups out;
    out.groups.clear();
    for (std::size_t i = 0; i < n; ++i) {
        EditorGroup g{std::nullopt, tabs[i], i};
        const std::optional<TabId> kept = i < current.size() ? current[i] : std::nullopt;
        if (kept && std::find(g.tabs.begin(), g.tabs.end(), *kept) != g.tabs.end()) g.current = kept;
        else if (!g.tabs.empty()) g.current = g.tabs.front();
        out.groups.push_back(std::move(g));
    }
    out.focused = focused.value_or(0);
    out.next_group_id = std::max<GroupId>(n, 1);

    std::optional<SplitNode> tree;
    if (layout) {
        std::string_view text = *layout;
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
        while (!text.empty() && blank(text.front())) text.remove_prefix(1);
        while (!text.empty() && blank(text.back())) text.remove_suffix(1);
        tree = parse_layout(text);
        if (tree) {
            std::vector<GroupId> leaves;
            collect_leaves(*tree, leaves);
            std::sort(leaves.begin(), leaves.end());
            bool exact = leaves.size() == n;
            for (std::size_t i = 0; exact && i < n; ++i) exact = leaves[i] == i;
            if (!exact) tree.reset();
        }
    }

    if (tree) {
        for (const EditorGroup& g : out.groups) {
            if (g.tabs.empty()) remove_split_leaf(*tree, g.id);
        }
        tidy_split(*tree);
        std::erase_if(out.groups, [](const EditorGroup& g) { return g.tabs.empty(); });
        if (out.groups.empty()) {
            return TabGroups{};
        }
        out.root = std::move(*tree);
        if (out.root.is_leaf() && !find_group(out, *out.root.group)) out.root.group = out.groups.front().id;
        // A leaf left naming a dropped group (the last leaf of a split never goes) is dropped too.
        for (GroupId id : group_ids_in_order(out)) {
            if (!find_group(out, id) && !out.root.is_leaf()) {
                remove_split_leaf(out.root, id);
                tidy_split(out.root);
            }
        }
        if (!find_group(out, out.focused)) out.focused = out.groups.front().id;
        // Groups that lost their leaf in the tree's own repairs go back in beside the first.
        for (const EditorGroup& g : out.groups) {
            if (!has_leaf(out.root, g.id))
                insert_split_leaf(out.root, group_ids_in_order(out).front(), g.id, SplitAxis::Row, true);
        }
        return out;
    }

    EditorGroup all{std::nullopt, {}, 0};
    for (const EditorGroup& g : out.groups) all.tabs.insert(all.tabs.end(), g.tabs.begin(), g.tabs.end());
    const std::size_t place = focused.value_or(0);
    if (place < out.groups.size() && out.groups[place].current) all.current = out.groups[place].current;
    else if (!all.tabs.empty()) all.current = all.tabs.front();
    out.groups = {std::move(all)};
    out.root = SplitNode::leaf(0);
    out.focused = 0;
    return out;
}

bool tab_in_use(const std::vector<std::vector<TabId>>& groups, TabId tab) {
    for (const std::vector<TabId>& group : groups)
        if (std::find(group.begin(), group.end(), tab) != group.end()) return true;
    return false;
}

}  // namespace tavrik
