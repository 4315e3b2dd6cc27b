#include "app/process/tabs/tab_groups.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

SplitNode split(SplitAxis axis, std::vector<SplitChild> children) {
    SplitNode n;
    n.axis = axis;
    n.children = std::move(children);
    return n;
}

SplitChild leaf(GroupId id, float weight = 1.0f) { return {SplitNode::leaf(id), weight}; }

// Every tab into one group (leaf order), keeping the focused group's id and current tab.
void merge_groups(TabGroups& groups) {
    std::vector<GroupId> order = group_ids_in_order(groups);
    // Groups no leaf names (restored data) keep their tabs too, after the others.
    for (const EditorGroup& g : groups.groups) {
        if (std::find(order.begin(), order.end(), g.id) == order.end()) order.push_back(g.id);
    }
    const EditorGroup& focus = focused_group(groups);
    EditorGroup merged{focus.current, {}, focus.id};
    for (GroupId id : order) {
        if (const EditorGroup* g = find_group(groups, id)) {
            for (TabId t : g->tabs) {
                if (std::find(merged.tabs.begin(), merged.tabs.end(), t) == merged.tabs.end())
                    merged.tabs.push_back(t);
            }
        }
    }
    groups.groups = {std::move(merged)};
    groups.root = SplitNode::leaf(groups.groups.front().id);
    groups.focused = groups.groups.front().id;
}

std::string text_of(const SplitNode& node, std::vector<GroupId> order) {
    std::string out;
    write_layout(node, order, out);
    return out;
}

// Groups A(0) | B(1) | C(2) in a row, weights 1, 1, 1, each holding tab 10 + id.
TabGroups three_in_a_row() {
    TabGroups g;
    g.groups = {{10, {10}, 0}, {11, {11}, 1}, {12, {12}, 2}};
    g.root = split(SplitAxis::Row, {leaf(0), leaf(1), leaf(2)});
    g.next_group_id = 3;
    return g;
}

TEST(TabGroups, RemovingTabsMovesTheCurrentTabAndDropsEmptiedGroups) {
    TabGroups only;
    only.groups[0].tabs = {7};
    only.groups[0].current = 7;
    remove_tab_from_groups(only, 7);
    ASSERT_EQ(only.groups.size(), 1u);
    EXPECT_EQ(only.groups[0].current, std::nullopt);
    EXPECT_EQ(focused_group(only).id, 0u);

    TabGroups g;
    g.groups[0].tabs = {1, 2, 3};
    g.groups[0].current = 3;
    remove_tab_from_groups(g, 3);  // last and current: the one before it
    EXPECT_EQ(g.groups[0].current, 2u);
    g.groups[0].tabs = {1, 2, 3};
    g.groups[0].current = 2;
    remove_tab_from_groups(g, 2);  // a middle one: the next
    EXPECT_EQ(g.groups[0].current, 3u);
    remove_tab_from_groups(g, 99);
    EXPECT_EQ(g.groups[0].tabs, (std::vector<TabId>{1, 3}));

    TabGroups b_goes = three_in_a_row();
    b_goes.focused = 1;
    remove_tab_from_groups(b_goes, 11);
    EXPECT_EQ(b_goes.root, split(SplitAxis::Row, {leaf(0), leaf(2, 2.0f)}));
    EXPECT_EQ(b_goes.focused, 2u);
    EXPECT_FALSE(find_group(b_goes, 1));

    TabGroups c_goes = three_in_a_row();
    remove_tab_from_groups(c_goes, 12);
    EXPECT_EQ(c_goes.root, split(SplitAxis::Row, {leaf(0), leaf(1, 2.0f)}));
    EXPECT_EQ(c_goes.focused, 0u);

    // A split left with one child gives way to it in its parent.
    TabGroups nested;
    nested.groups = {{10, {10}, 0}, {11, {11}, 1}, {12, {12}, 2}};
    nested.root = split(SplitAxis::Column, {leaf(0), {split(SplitAxis::Row, {leaf(1), leaf(2)}), 1.0f}});
    remove_tab_from_groups(nested, 12);
    EXPECT_EQ(nested.root, split(SplitAxis::Column, {leaf(0), leaf(1, 1.0f)}));
}

TEST(TabGroups, InsertingAndTidyingLeaves) {
    SplitNode root = SplitNode::leaf(0);
    EXPECT_FALSE(insert_split_leaf(root, 5, 1, SplitAxis::Row, true));
    ASSERT_TRUE(insert_split_leaf(root, 0, 1, SplitAxis::Row, true));
    EXPECT_EQ(root, split(SplitAxis::Row, {leaf(0, 0.5f), leaf(1, 0.5f)}));
    ASSERT_TRUE(insert_split_leaf(root, 0, 2, SplitAxis::Row, false));
    EXPECT_EQ(root, split(SplitAxis::Row, {leaf(2, 0.25f), leaf(0, 0.25f), leaf(1, 0.5f)}));
    ASSERT_TRUE(insert_split_leaf(root, 1, 3, SplitAxis::Column, true));
    EXPECT_EQ(text_of(root, {0, 1, 2, 3}), "r(0.2500 g2,0.2500 g0,0.5000 c(0.5000 g1,0.5000 g3))");

    SplitNode deep = split(SplitAxis::Row, {leaf(0, 2.0f), {split(SplitAxis::Row, {leaf(1, 1.0f), leaf(2, 3.0f)}), 2.0f}});
    tidy_split(deep);
    EXPECT_EQ(deep, split(SplitAxis::Row, {leaf(0, 2.0f), leaf(1, 0.5f), leaf(2, 1.5f)}));
    SplitNode lone = split(SplitAxis::Column, {leaf(4)});
    tidy_split(lone);
    EXPECT_EQ(lone, SplitNode::leaf(4));
    // Folded children whose weights sum to nothing each keep the folded child's weight.
    SplitNode weightless = split(SplitAxis::Row, {leaf(0, 1.0f), {split(SplitAxis::Row, {leaf(1, 0.0f), leaf(2, 0.0f)}), 2.0f}});
    tidy_split(weightless);
    EXPECT_EQ(weightless, split(SplitAxis::Row, {leaf(0, 1.0f), leaf(1, 2.0f), leaf(2, 2.0f)}));

    const std::vector<std::pair<int, float>> scaled = scale_shares<int>({{1, 0.5f}, {2, 0.25f}}, 3.0f, 4.0f);
    EXPECT_EQ(scaled, (std::vector<std::pair<int, float>>{{1, 0.375f}, {2, 0.1875f}}));
}

TEST(TabGroups, MovingSplittingAndMerging) {
    TabGroups g = three_in_a_row();
    g.groups[0].tabs = {10, 20, 30};
    move_tab(g, 10, 0, 99);
    EXPECT_EQ(g.groups[0].tabs, (std::vector<TabId>{20, 30, 10}));
    EXPECT_EQ(g.groups[0].current, 10u);
    move_tab(g, 11, 0, 0);  // the only tab of B: B goes
    EXPECT_EQ(g.groups[0].tabs, (std::vector<TabId>{11, 20, 30, 10}));
    EXPECT_FALSE(find_group(g, 1));
    EXPECT_EQ(g.focused, 0u);
    move_tab(g, 12, 7, std::nullopt);  // no such group
    EXPECT_EQ(g.groups.size(), 2u);

    TabGroups m;
    m.groups = {{10, {10}, 0}, {11, {11, 111}, 1}, {12, {12}, 2}};
    m.root = split(SplitAxis::Column, {leaf(1), {split(SplitAxis::Row, {leaf(0), leaf(2)}), 1.0f}});
    m.focused = 2;
    merge_groups(m);
    ASSERT_EQ(m.groups.size(), 1u);
    EXPECT_EQ(m.groups[0], (EditorGroup{12, {11, 111, 10, 12}, 2}));
    EXPECT_EQ(m.root, SplitNode::leaf(2));

    TabGroups s;
    s.groups[0].tabs = {1, 2, 3};
    s.groups[0].current = 2;
    EXPECT_FALSE(split_off_tab(s, 9, 1, 2));
    EXPECT_FALSE(split_off_tab(s, 0, 1, 42));
    std::optional<GroupId> down = split_off_tab(s, 0, 3, 2);
    ASSERT_EQ(down, 1u);
    EXPECT_EQ(s.focused, 1u);
    EXPECT_EQ(text_of(s.root, {0, 1}), "c(0.5000 g0,0.5000 g1)");
    EXPECT_FALSE(split_off_tab(s, 1, 0, 2));  // the only tab beside its own group
}

TEST(TabGroups, LayoutGivesWholeUnitsAndOneUnitDividers) {
    TabGroups g = three_in_a_row();
    auto [rects, dividers] = group_rects(g, ImRect(0, 0, 302, 50));
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].rect.Min.x, 0);
    EXPECT_EQ(rects[0].rect.Max.x, 100);
    EXPECT_EQ(rects[1].rect.Min.x, 101);
    EXPECT_EQ(rects[1].rect.Max.x, 201);
    EXPECT_EQ(rects[2].rect.Min.x, 202);
    EXPECT_EQ(rects[2].rect.Max.x, 302);
    EXPECT_EQ(rects[2].rect.Max.y, 50);
    ASSERT_EQ(dividers.size(), 2u);
    EXPECT_EQ(dividers[0].rect.Min.x, 100);
    EXPECT_EQ(dividers[0].rect.Max.x, 101);
    EXPECT_EQ(dividers[1].rect.Min.x, 201);
    EXPECT_EQ(dividers[1].index, 1u);
    EXPECT_TRUE(dividers[1].path.empty());

    // Nested: the divider of the inner split carries its path.
    TabGroups n;
    n.groups = {{10, {10}, 0}, {11, {11}, 1}, {12, {12}, 2}};
    n.root = split(SplitAxis::Row, {leaf(0), {split(SplitAxis::Column, {leaf(1), leaf(2)}), 1.0f}});
    auto [nr, nd] = group_rects(n, ImRect(0, 0, 101, 101));
    ASSERT_EQ(nd.size(), 2u);
    EXPECT_EQ(nd[1].path, (std::vector<std::size_t>{1}));
    EXPECT_EQ(nd[1].axis, SplitAxis::Column);
    EXPECT_EQ(nr[2].rect.Min.y, 51);
}

TEST(TabGroups, DraggingADividerKeepsAShareOnEachSide) {
    TabGroups g = three_in_a_row();
    auto [rects, dividers] = group_rects(g, ImRect(0, 0, 302, 50));
    drag_divider(g, dividers[0], -500.0f, 0.0f);
    EXPECT_NEAR(g.root.children[0].weight / 3.0f, 0.08f, 1e-5);
    EXPECT_NEAR(g.root.children[0].weight + g.root.children[1].weight, 2.0f, 1e-5);
    EXPECT_EQ(g.root.children[2].weight, 1.0f);
    drag_divider(g, dividers[0], 1.0e9f, 0.0f);
    EXPECT_NEAR(g.root.children[1].weight / 3.0f, 0.08f, 1e-5);
    drag_divider(g, dividers[0], 151.0f, 0.0f);
    EXPECT_NEAR(g.root.children[0].weight, 1.5f, 1e-3);
    // A path through a leaf, a last divider, or a flat area change nothing.
    TabGroups before = g;
    Divider wrong = dividers[0];
    wrong.path = {0};
    drag_divider(g, wrong, 10, 0);
    Divider last = dividers[1];
    last.index = 2;
    drag_divider(g, last, 10, 0);
    Divider flat = dividers[0];
    flat.split_rect = ImRect(5, 0, 5, 50);
    drag_divider(g, flat, 10, 0);
    EXPECT_EQ(g.root, before.root);
}

TEST(LayoutText, ReadsTheWriterAndRefusesWhatItCannotRead) {
    struct Case {
        std::string_view text;
        std::optional<std::string> written;  // none: refused
    };
    const Case cases[] = {
        {"g0", "g0"},
        {"r(0.6000 g0,0.4000 g1)", "r(0.6000 g0,0.4000 g1)"},
        {"c(1 g1,2 r(1 g0,1 g2))", "c(1.0000 g1,2.0000 r(1.0000 g0,1.0000 g2))"},
        {"r(0 g0,1 g1)", "r(0.0100 g0,1.0000 g1)"},
        {"r(nan g0,inf g1)", "r(0.0100 g0,0.0100 g1)"},
        {"r(1e30 g0,1e99 g1)", "r(1000000.0000 g0,1000000.0000 g1)"},
        {"r(+2 g0,-3 g1)", "r(2.0000 g0,0.0100 g1)"},
        {"r(0.5 g0)", std::nullopt},
        {"r(0.5 g0,0.5 g1", std::nullopt},
        {"g0 ", std::nullopt},
        {"g0g1", std::nullopt},
        {"g", std::nullopt},
        {"g99999999999999999999", std::nullopt},
        {"r(x g0,1 g1)", std::nullopt},
        {"r(1  g0,1 g1)", std::nullopt},
        {"r(1 g0;1 g1)", std::nullopt},
        {"r(++1 g0,1 g1)", std::nullopt},
        {"", std::nullopt},
        {"x(1 g0,1 g1)", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<SplitNode> node = parse_layout(c.text);
        ASSERT_EQ(node.has_value(), c.written.has_value()) << c.text;
        if (!node) continue;
        std::vector<GroupId> order;
        for (GroupId i = 0; i < 3; ++i) order.push_back(i);
        EXPECT_EQ(text_of(*node, order), *c.written) << c.text;
    }
    EXPECT_EQ(parse_layout("g18446744073709551615"), SplitNode::leaf(18446744073709551615ull));
    EXPECT_EQ(text_of(SplitNode::leaf(42), {1, 2}), "g0");
}

TEST(LayoutText, NestingIsBounded) {
    auto nested = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += "r(1 g0,1 ";
        text += "g1";
        text += std::string(depth, ')');
        return text;
    };
    EXPECT_TRUE(parse_layout(nested(kMaxLayoutDepth)));
    EXPECT_FALSE(parse_layout(nested(kMaxLayoutDepth + 1)));
    EXPECT_FALSE(parse_layout(nested(100000)));
}

TEST(RestoreTabGroups, UsesOnlyALayoutNamingTheKeptGroups) {
    // Unusable layouts put every tab in one group 0.
    for (std::optional<std::string_view> layout :
         {std::optional<std::string_view>(), std::optional<std::string_view>("r(0.5 g0,0.5 g2)"),
          std::optional<std::string_view>("r(0.5 g0,0.5 g0)"), std::optional<std::string_view>("garbage")}) {
        TabGroups g = restore_tab_groups(layout, {{1, 2}, {3}}, {2, std::nullopt}, 1);
        ASSERT_EQ(g.groups.size(), 1u);
        EXPECT_EQ(g.groups[0], (EditorGroup{3, {1, 2, 3}, 0}));
        EXPECT_EQ(g.root, SplitNode::leaf(0));
        EXPECT_EQ(g.focused, 0u);
        EXPECT_EQ(g.next_group_id, 2u);
    }

    TabGroups two = restore_tab_groups(" r(0.6 g0,0.4 g1)\n", {{1, 2}, {3}}, {99, 3}, 1);
    ASSERT_EQ(two.groups.size(), 2u);
    EXPECT_EQ(two.groups[0], (EditorGroup{1, {1, 2}, 0}));  // a kept current not among the tabs
    EXPECT_EQ(two.groups[1], (EditorGroup{3, {3}, 1}));
    EXPECT_EQ(two.focused, 1u);
    EXPECT_EQ(two.root, split(SplitAxis::Row, {leaf(0, 0.6f), leaf(1, 0.4f)}));

    // Empty groups lose their leaves; the focus moves to a group that is left.
    TabGroups emptied = restore_tab_groups("c(1 g0,1 r(1 g1,1 g2))", {{}, {5}, {}}, {}, 0);
    ASSERT_EQ(emptied.groups.size(), 1u);
    EXPECT_EQ(emptied.groups[0].id, 1u);
    EXPECT_EQ(emptied.root, SplitNode::leaf(1));
    EXPECT_EQ(emptied.focused, 1u);
    EXPECT_EQ(emptied.next_group_id, 3u);

    TabGroups none = restore_tab_groups("r(1 g0,1 g1)", {{}, {}}, {}, std::nullopt);
    ASSERT_EQ(none.groups.size(), 1u);
    EXPECT_EQ(none.groups[0], (EditorGroup{std::nullopt, {}, 0}));
    EXPECT_EQ(none.next_group_id, 1u);

    TabGroups nothing = restore_tab_groups(std::nullopt, {}, {}, std::nullopt);
    ASSERT_EQ(nothing.groups.size(), 1u);
    EXPECT_EQ(nothing.groups[0].tabs.size(), 0u);
}

TEST(LayoutText, RoundTripsThroughTheWriter) {
    TabGroups g = three_in_a_row();
    split_off_tab(g, 1, 3, 10);
    std::string text;
    write_layout(g.root, group_ids_in_order(g), text);
    std::optional<SplitNode> back = parse_layout(text);
    ASSERT_TRUE(back);
    std::string again;
    write_layout(*back, {0, 1, 2}, again);
    EXPECT_EQ(again, text);
}

TEST(TabGroups, ATabIsInUseWhenAnyGroupListsIt) {
    using Groups = std::vector<std::vector<TabId>>;
    const struct {
        Groups groups;
        TabId tab;
        bool in_use;
    } cases[] = {
        {{}, 1, false},
        {{{}, {}}, 1, false},
        {{{1, 2}, {3}}, 3, true},
        {{{1, 2}, {3}}, 2, true},
        {{{1, 2}, {3}}, 4, false},
        {{{}, {}, {7}}, 7, true},
    };
    for (const auto& c : cases) EXPECT_EQ(tab_in_use(c.groups, c.tab), c.in_use) << c.tab;
}

}  // namespace
}  // namespace tavrik
