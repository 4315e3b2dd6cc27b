#pragma once
// The editor area's tab groups: each an ordered list of tab ids with its current tab, arranged
// by a tree of weighted splits (rows and columns of any nesting), with a focused group and a
// counter of group ids that only grows. Plain data: a tab is only an id here.
//
// Invariants the operations keep: at least one group; each group id once as a leaf; a tab in
// at most one group; a group's current tab among its tabs. Restored data may break the last
// two, and every operation tolerates that.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

using TabId = std::uint64_t;
using GroupId = std::uint64_t;

struct EditorGroup {
    std::optional<TabId> current;
    std::vector<TabId> tabs;  // tab-strip order
    GroupId id = 0;

    friend bool operator==(const EditorGroup&, const EditorGroup&) = default;
};

// Row: children side by side, left to right ("r("); Column: stacked, top to bottom ("c(").
enum class SplitAxis : std::uint8_t { Row, Column };

struct SplitChild;

// A leaf names a group; a split divides its area among its children by their weights.
struct SplitNode {
    std::optional<GroupId> group;  // set for a leaf
    SplitAxis axis = SplitAxis::Row;
    std::vector<SplitChild> children;

    static SplitNode leaf(GroupId id);
    bool is_leaf() const { return group.has_value(); }
    friend bool operator==(const SplitNode&, const SplitNode&) = default;
};

// A child's share is its weight over the sum of its split's weights.
struct SplitChild {
    SplitNode node;
    float weight = 1.0f;

    friend bool operator==(const SplitChild&, const SplitChild&) = default;
};

struct TabGroups {
    std::vector<EditorGroup> groups;  // in the order they were made
    SplitNode root;
    GroupId focused = 0;
    GroupId next_group_id = 1;

    // One empty group 0, focused: the state after a vault opens.
    TabGroups();
};

struct GroupRect {
    GroupId group = 0;
    ImRect rect;
};

struct Divider {
    std::vector<std::size_t> path;  // child indexes from the root to the split
    std::size_t index = 0;          // the child just before the divider
    ImRect rect;
    ImRect split_rect;
    SplitAxis axis = SplitAxis::Row;
};

// Each of the two children beside a dragged divider keeps this share of the split.
inline constexpr float kMinDragShare = 0.08f;
// Layout texts nest splits at most this deep.
inline constexpr std::size_t kMaxLayoutDepth = 64;

// The group whose id is focused, else the first group.
EditorGroup& focused_group(TabGroups& groups);
const EditorGroup& focused_group(const TabGroups& groups);
EditorGroup* find_group(TabGroups& groups, GroupId id);
std::optional<GroupId> group_of_tab(const TabGroups& groups, TabId tab);
// The group ids in the order of the tree's leaves.
std::vector<GroupId> group_ids_in_order(const TabGroups& groups);

// Takes the tab out: the tab after it (else the one before) becomes current; an emptied group
// goes unless it is the only one, its neighbour in the split taking its room and the focus.
void remove_tab_from_groups(TabGroups& groups, TabId tab);
// Puts the tab into the focused group just after its current tab (at the end without one);
// nothing when no group has the focused id.
void insert_after_current(TabGroups& groups, TabId tab);
// Moves the tab into the group at the position (clamped; the end without one) and focuses it.
void move_tab(TabGroups& groups, TabId tab, GroupId group, std::optional<std::size_t> position);
// Moves the tab into a new group beside `beside`; direction 0 left, 1 right, 2 up, 3 down.
std::optional<GroupId> split_off_tab(TabGroups& groups, GroupId beside, int direction, TabId tab);

// Tree operations.
bool insert_split_leaf(SplitNode& node, GroupId beside, GroupId added, SplitAxis axis, bool after);
// Removes the group's leaf; the neighbour that took its weight names the group returned.
std::optional<GroupId> remove_split_leaf(SplitNode& node, GroupId group);
// Folds splits into parents of the same axis (their children's weights scaled by the folded
// child's weight over their sum) and replaces one-child splits by the child.
void tidy_split(SplitNode& node);
// Each share times a over b, computed as (share × a) ÷ b.
template <typename Child>
std::vector<std::pair<Child, float>> scale_shares(std::vector<std::pair<Child, float>> children, float a, float b) {
    for (auto& [child, share] : children) share = (share * a) / b;
    return children;
}

void layout_split(const SplitNode& node, const ImRect& rect, std::vector<std::size_t>& path,
                  std::vector<GroupRect>& rects, std::vector<Divider>& dividers);
std::pair<std::vector<GroupRect>, std::vector<Divider>> group_rects(const TabGroups& groups,
                                                                    const ImRect& area);
void drag_divider(TabGroups& groups, const Divider& divider, float x, float y);

// The layout text: none unless the whole text is one valid node.
std::optional<SplitNode> parse_layout(std::string_view text);
// Leaves are written as their group's place in `order` (0 when absent).
void write_layout(const SplitNode& node, const std::vector<GroupId>& order, std::string& out);

// True when any of the groups' tab lists, searched as one sequence, holds the tab.
bool tab_in_use(const std::vector<std::vector<TabId>>& groups, TabId tab);

// The groups kept in a workspace: their tabs, current tabs and the focused place, with the
// layout used only when it names exactly those groups.
TabGroups restore_tab_groups(std::optional<std::string_view> layout,
                             const std::vector<std::vector<TabId>>& tabs,
                             const std::vector<std::optional<TabId>>& current,
                             std::optional<std::size_t> focused);

}  // namespace tavrik
