// Which tabs of each group a workspace keeps, and the current tab's place among them.
#include "app/area/saved_tab_groups.h"

#include <gtest/gtest.h>

#include <set>

namespace tavrik {
namespace {

TEST(SavedTabGroups, CurrentTabIsReindexedAmongTheSavedTabs) {
    TabGroups groups;
    groups.groups = {
        EditorGroup{3, {1, 2, 3}, 10},     // current is the third; the first can't be saved
        EditorGroup{5, {4, 5, 6}, 20},     // current can't be saved
        EditorGroup{std::nullopt, {7}, 30},  // nothing to save
        EditorGroup{8, {8, 9}, 40},
    };
    const std::set<TabId> unsavable = {1, 5, 7};
    auto saved = [&](TabId tab) -> std::optional<session::TabEntry> {
        if (unsavable.contains(tab)) return std::nullopt;
        return session::TabEntry(std::filesystem::path("/v/" + std::to_string(tab) + ".md"));
    };
    auto entry = [](TabId tab) { return session::TabEntry(std::filesystem::path("/v/" + std::to_string(tab) + ".md")); };

    // Ids in another order than the groups', and one no group has.
    const std::vector<SavedTabGroup> got = saved_tab_groups(groups, {40, 10, 99, 20, 30}, saved);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (SavedTabGroup{0, {entry(8), entry(9)}}));
    EXPECT_EQ(got[1], (SavedTabGroup{1, {entry(2), entry(3)}}));
    EXPECT_EQ(got[2], (SavedTabGroup{std::nullopt, {entry(4), entry(6)}}));
    EXPECT_EQ(got[3], (SavedTabGroup{std::nullopt, {}}));
    EXPECT_TRUE(saved_tab_groups(groups, {}, saved).empty());
}

}  // namespace
}  // namespace tavrik
